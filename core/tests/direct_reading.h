#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/direct_reader.h"
#include "json/read_error.h"
#include "json/schema.h"

namespace varnek_core::testing {

// Checks that the direct reader and the tree reader agree on text: whatever the
// direct path reads on its own the tree reader reads to the same record, and
// read_request into a record reused from earlier calls gives the tree reader's
// record or its exact message. Returns whether the direct path read the text.
template <class T>
bool expect_direct_reading_agrees(std::string_view text) {
    std::optional<std::string> tree_written;
    std::string tree_error;
    try {
        tree_written = json::write_document(json::read_document<T>(text));
    } catch (const json::ReadError& error) {
        tree_error = error.what();
    }

    T fresh{};
    const bool direct = json::try_read_direct(text, fresh);
    if (direct) {
        EXPECT_TRUE(tree_written) << "read directly, refused by the tree reader: " << tree_error
                                  << "\n"
                                  << text;
        if (tree_written) {
            EXPECT_EQ(json::write_document(fresh), *tree_written) << text;
        }
    }

    // Never freed between calls, as the exports keep theirs.
    static T reused{};
    try {
        json::read_request(text, reused);
        EXPECT_EQ(json::write_document(reused), tree_written.value_or("(refused)")) << text;
    } catch (const json::ReadError& error) {
        EXPECT_EQ(error.what(), tree_error) << text;
    }
    return direct;
}

}  // namespace varnek_core::testing

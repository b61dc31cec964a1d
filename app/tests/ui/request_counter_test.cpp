#include <gtest/gtest.h>

#include <QObject>

#include <memory>

#include "ui/detail/request_counter.h"

namespace varnek {
namespace {

// A page with two kinds of request, as a detail page numbers its list and track loads.
struct Page : QObject {
    RequestCounter lists{this};
    RequestCounter tracks{this};
};

TEST(RequestCounter, OnlyTheLatestRequestOfItsKindIsCurrent) {
    Page page;
    const RequestTicket listA = page.lists.start();
    const RequestTicket track = page.tracks.start();
    const RequestTicket listB = page.lists.start();

    EXPECT_FALSE(listA.current());
    EXPECT_TRUE(listB.current());
    EXPECT_TRUE(track.current()) << "a newer list must not void a track";

    page.tracks.voidAll();
    EXPECT_FALSE(track.current());
    EXPECT_TRUE(listB.current());
    EXPECT_TRUE(page.tracks.start().current());
}

TEST(RequestCounter, NoTicketIsCurrentOnceThePageIsGone) {
    auto page = std::make_unique<Page>();
    const RequestTicket ticket = page->lists.start();
    ASSERT_TRUE(ticket.current());
    page.reset();
    EXPECT_FALSE(ticket.current());
}

}  // namespace
}  // namespace varnek

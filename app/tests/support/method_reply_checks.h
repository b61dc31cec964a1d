#pragma once

#include <gtest/gtest.h>

#include <QVariant>

#include "platform/method_channel.h"

namespace varnek::testing {

// A success whose value has the expected type and value: a bool true is not the number 1.
::testing::AssertionResult repliedWith(const MethodReply& reply, const QVariant& expected);
::testing::AssertionResult repliedNotImplemented(const MethodReply& reply);

}  // namespace varnek::testing

#pragma once

#include <QWidget>

#include <memory>

namespace varnek {

class FrameStats;

// The page wrapper of the application frame, for every page and dialog it shows: while frame
// statistics are on, the page fills a stack with the statistics overlay above it (laid out
// left to right whatever the language); otherwise the page itself, or an empty box of zero
// size when there is no page.
std::unique_ptr<QWidget> wrapPage(std::unique_ptr<QWidget> page, FrameStats& stats);

}  // namespace varnek

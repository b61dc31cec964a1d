#pragma once

#include <functional>

namespace varnek::unsplit_fills {

// Runs the painting, and returns once it is done, where Qt's raster engine
// fills each batch of spans itself. Called from any other thread, the engine
// splits a batch of 96 spans or more into parts, starts them on Qt's global
// thread pool and waits for them. For the thin, anti-aliased strokes and
// translucent shapes that live layers draw each frame the parts are a few
// pixels a span, and the hand-offs cost more than the fills: on one core, or
// with every core busy, they were a third of a frame. A thread of that pool
// fills inline, so the painting is lent to one, once per call, while the
// calling thread waits. With no thread of it free at once the painting runs
// here, split as before: the pool is never waited on for work of others,
// which may in turn wait on this thread.
//
// The painting runs as if on the calling thread, which does nothing else
// meanwhile, but not with its identity: it must not rely on thread-local
// state, nor make objects, timers or pixmaps that belong to a thread.
void paint(const std::function<void()>& painting);

}  // namespace varnek::unsplit_fills

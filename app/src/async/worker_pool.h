#pragma once

class QThreadPool;

namespace varnek::worker {

// The threads our own work runs on. Not Qt's global pool: the raster paint engine fills and
// converts images on that one and waits for it on the UI thread, so a long decode of ours
// queued there stalled a frame, and with a single thread deadlocked it.
// Work still queued or running when the application object goes is waited for then, as Qt
// waits for its global pool, so no task outlives what it touches.
QThreadPool& pool();

// Keeps every thread of the pool for the process's life once it has started. Each new thread
// takes a descriptor for its event dispatcher, and the system's event library ends the whole
// program when it gets none: threads started while descriptors are to be had, and kept, never
// start at a moment the process has run out of them.
void keepThreads(QThreadPool& threads);

}  // namespace varnek::worker

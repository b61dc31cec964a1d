#pragma once

class QThreadPool;

namespace varnek::worker {

// The threads our own work runs on. Not Qt's global pool: the raster paint engine fills and
// converts images on that one and waits for it on the UI thread, so a long decode of ours
// queued there stalled a frame, and with a single thread deadlocked it.
// Work still queued or running when the application object goes is waited for then, as Qt
// waits for its global pool, so no task outlives what it touches.
QThreadPool& pool();

}  // namespace varnek::worker

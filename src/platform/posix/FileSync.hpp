#pragma once

namespace bosco {

// How a save's new text is made durable before it takes the old one's
// place: fsync, unless a test stands in to look at the disk at that moment.
extern int (*syncFile)(int fd);

} // namespace bosco

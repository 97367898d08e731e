#pragma once

namespace bosco {

// A seam for the tests: how a save's new text is made durable before it
// takes the old one's place. fsync in the game; a test stands in to look at
// the disk at that moment.
extern int (*syncFile)(int fd);

} // namespace bosco

#pragma once
// Hands back to the system the memory the allocator keeps free. Start-up and each reply free
// megabytes in bursts (parsed replies, rebuilt views, pictures drawn on pool threads), and the
// allocator holds those pages in its pools for the process; trimming them once the burst is over
// keeps the resident size to what is in use.
namespace FreedMemory {

// Trims a few seconds after the first call since the last trim, on this (the UI) thread: a burst
// is trimmed once, and replies that keep coming are trimmed every few seconds.
void releaseSoon();
// What a trim does; nullptr puts the system's trim back. Tests count trims in its place.
void setTrim(void (*trim)());

// From this size on, a freed block goes back to the system once returnLargeBlocksWhenFreed() ran.
constexpr int kLargeBlockBytes = 1 << 20;

// glibc raises its threshold for mapped blocks after each large free, so the blocks of the next
// large reply stay in the heap once freed and the process keeps hundreds of megabytes; fixed
// thresholds give a freed block of kLargeBlockBytes or more back to the system. Idempotent.
void returnLargeBlocksWhenFreed();

}  // namespace FreedMemory

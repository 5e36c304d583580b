#pragma once
// Hands back to the system the memory the allocator keeps free. Start-up and each reply free
// megabytes in bursts (parsed replies, rebuilt views, pictures drawn on pool threads), and the
// allocator holds those pages in its pools for the process; trimming them once the burst is over
// keeps the resident size to what is in use.
namespace FreedMemory {

// Trims a few seconds after the last call, on this (the UI) thread, so a burst is trimmed once.
void releaseSoon();

}  // namespace FreedMemory

#include "IPlugStructs.h"

#include <cstdlib>

namespace iplug
{

StateBuffer::~StateBuffer() { std::free(mData); }

int StateBuffer::Append(const void* source, int n) { return 0; }

int StateBuffer::ReadAt(void* destination, int n, int position) const { return -1; }

bool StateBuffer::Resize(int newSize, bool allowShrinking) { return false; }

} // namespace iplug

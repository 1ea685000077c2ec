// NodeFactory: allocation and hand-back of the node pool.
#include "runtime/path/node_factory.h"

#include <cstddef>
#include <cstdlib>

NodeFactory::NodeFactory() : count(0), nodes(nullptr), next_free(0) {}

NodeFactory::~NodeFactory() { std::free(nodes); }

int NodeFactory::Allocate(int32_t n) {
  if (n < 1) return 0;
  std::free(nodes);
  nodes = nullptr;
  count = 0;
  next_free = 0;
  // Left uninitialised: Take's callers set every field, and the pages of a large pool are only
  // touched as far as a search reaches.
  nodes = static_cast<Node*>(std::malloc(static_cast<std::size_t>(n) * sizeof(Node)));
  if (nodes == nullptr) return 0;
  count = n;
  return 1;
}

void NodeFactory::GiveBack(int64_t n) {
  if (n <= 0) return;
  next_free = n >= next_free ? 0 : static_cast<int32_t>(next_free - n);
}

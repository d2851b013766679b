#pragma once

class NvComponent;

// Whether the dragged component may move under the target: not onto none,
// itself, its own subtree, a component that holds none, or its parent.
bool CanDropOn(NvComponent* dragged, NvComponent* target);

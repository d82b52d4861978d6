// The k-th smallest of a long row of values without a sorted (or any) copy of
// it: two counting passes over the row, on the upper and then the lower half
// of each value's bits in an order-keeping form. The answer is the value
// std::nth_element would put at k, for finite values (a -0 is taken for a
// value below +0, which only matters where both are in the row).
#pragma once

#include <cstddef>
#include <vector>

// k < values.size().
float kthSmallest(const std::vector<float>& values, size_t k);

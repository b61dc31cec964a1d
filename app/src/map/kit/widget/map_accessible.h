#pragma once

namespace varnek {

// Makes every MapWidget report the labels of its layers as accessible children.
// Safe to call more than once.
void installMapAccessibility();

}  // namespace varnek

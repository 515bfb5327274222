#pragma once

// Resource numbers shared by resources.rc and the code. Each picture has its 1x file at
// an even number and its @2x file right after it.
#define ORVANE_ICON 1
#define ORVANE_PICTURES 100

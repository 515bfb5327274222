#pragma once

// Resource numbers shared by resources.rc and the code. The pictures go by their file names
// (picture_resource_name).
#define ORVANE_ICON 1

// Compiled by the Layers tests with one library's include roots and, as
// QX_PROBE_HEADER, a header of a layer that library may not use.
#include QX_PROBE_HEADER

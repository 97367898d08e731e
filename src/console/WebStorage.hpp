#pragma once

namespace bosco {

#ifdef __EMSCRIPTEN__
// In the page the files live in memory until they are written through to the
// browser's storage; false when the storage refuses them.
bool writeStorageThrough();
#else
// On a real disk a renamed file is already where it belongs.
inline bool writeStorageThrough() {
    return true;
}
#endif

} // namespace bosco

// Filling the GL entry-point table.
#include "engine/platform/gl/gl_api.h"

namespace lt {

bool GlApi::load(Loader loader, void* user, std::string* missing) {
// The name serves as both field and string: the row for glClear assigns the field glClear from
// loader("glClear", user). The first null ends the fill, leaving later fields as they were.
#define LT_GL_LOAD(type, name)                                      \
    name = reinterpret_cast<type>(loader(#name, user));             \
    if (!name) {                                                    \
        if (missing) *missing = #name;                              \
        return false;                                               \
    }
    LT_GL_FUNCTIONS(LT_GL_LOAD)
#undef LT_GL_LOAD
    return true;
}

const char* GlApi::shader_header() const {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

}  // namespace lt

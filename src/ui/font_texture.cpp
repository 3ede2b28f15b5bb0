/*
 * Copies the built atlas's pixels into a new OpenGL texture, with one channel or four, then puts
 * back the texture binding and unpack alignment it found; a GL context must be current.
 */
#include "ui/font_texture.h"

#include <SDL2/SDL_opengl.h>
#include <imgui.h>

#include <cstdint>

namespace qf {

std::uint32_t upload_font_texture(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The atlas's build sets this flag, so the build must come before this call.
    const bool colours = atlas.TexPixelsUseColors;
    if (colours)
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    else
        atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0) return 0;
    GLint texture_before = 0, alignment_before = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_before);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_before);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps: without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (colours) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        // Rows have no padding: at alignment 4 a row 510 pixels wide would be read as 512 bytes,
        // shifting each later row 2 bytes further.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // White glyphs with the coverage as alpha, as the four-channel upload has them.
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_before);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_before));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)));
    return texture;
}

}  // namespace qf

// GL textures behind the engine's textures: one per picture file, shared
// through the cache, freed with the texture; making one leaves the context's
// state alone.
#include "GlEngineTest.h"

namespace gltest {
namespace {

using GlTextures = GlEngineTest;

TEST_F(GlTextures, OnePerFileSharedThroughTheCacheAndFreedWhenUnused)
{
    std::string path = picture("shared.png", 4, 4, {10, 20, 30, 255});
    CCLayer* layer = runLayer();
    CCSprite* first = CCSprite::spriteWithFile(path.c_str());
    CCSprite* second = CCSprite::spriteWithFile(path.c_str());
    ASSERT_TRUE(first && second);
    const GLuint name = CCGLRenderer::textureName(first->getTexture());
    ASSERT_NE(name, 0u);
    EXPECT_EQ(CCGLRenderer::textureName(second->getTexture()), name);
    EXPECT_TRUE(glIsTexture(name));
    layer->addChild(first);
    layer->addChild(second);
    frame();

    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_TRUE(glIsTexture(name)) << "still shown";
    layer->removeChild(first, true);
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_TRUE(glIsTexture(name)) << "still shown by the other sprite";
    layer->removeChild(second, true);
    frame(); // the sprites' last references go with the pool
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_FALSE(glIsTexture(name)) << "the GL name is freed";
}

TEST_F(GlTextures, LabelTextsGetTheirOwnTextureAndFreeTheOldOne)
{
    CCLabelTTF* label = CCLabelTTF::labelWithString("one", "Thonburi", 16);
    const GLuint first = CCGLRenderer::textureName(label->getTexture());
    ASSERT_NE(first, 0u);
    label->setString("two");
    const GLuint second = CCGLRenderer::textureName(label->getTexture());
    EXPECT_NE(second, 0u);
    EXPECT_TRUE(glIsTexture(second));
    EXPECT_FALSE(glIsTexture(first) && first != second) << "the old text's texture is freed";
}

TEST_F(GlTextures, MakingOneLeavesBindingAndUnpackStateAsTheyWere)
{
    GLuint own = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
    // Rows of 3 pixels (12 bytes; rows of 5 or padded to 16 would shear): an upload
    // that did not set alignment 1 and row length 0 would shear the picture.
    qmdata::Bytes rgb3x2 =
        qmdata::pngPicture(3, 2, qmdata::Bytes{255, 0,   0, 255, 0, 255, 0,   255, 0,   0, 255, 255,
                                               255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255});
    qmdata::writeFile(dir / "small.png", rgb3x2);
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage((dir / "small.png").c_str());
    ASSERT_NE(texture, nullptr);

    GLint bound = 0, alignment = 0, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(GLuint(bound), own);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(rowLength, 5);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    // What went up, read back top row first.
    glBindTexture(GL_TEXTURE_2D, CCGLRenderer::textureName(texture));
    std::array<uint8_t, 3 * 2 * 4> pixels{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(pixels, (std::array<uint8_t, 24>{255, 0,   0, 255, 0, 255, 0,   255, 0,   0, 255, 255,
                                               255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255}));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &own);
}

} // namespace
} // namespace gltest

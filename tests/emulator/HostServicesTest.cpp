// The game core's up-calls reach the process's director, renderer, view and
// host once the application registers the host's services.
#include "HostServices.h"

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCUserDefault.h"
#include "EmulatorHost.h"
#include "ScreenRenderer.h"
#include "Win32Backend.h"
#include "Win32FakeBackend.h"

#include <gtest/gtest.h>

namespace {

// Puts a fake window backend under the real view and registers the real services, so calls made
// through the core's interface can be read back from the objects they change.
class HostServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the view is created, so that Create makes its window on the fake
        // backend.
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
        setHostServices(&HostServices::instance());
        view = cocos2d::CCEGLView::sharedOpenGLView();
        ASSERT_TRUE(view->Create(L"Quillmere: Brightwell", 800, 600));
    }

    void TearDown() override
    {
        // The director lets go of the view before the test releases it, and the services are
        // unregistered afterwards. The last line installs a backend with a new script, so nothing
        // recorded here reaches the next test.
        cocos2d::CCDirector::sharedDirector()->setOpenGLView(nullptr);
        view->release();
        setHostServices(nullptr);
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
    }

    cocos2d::CCEGLView* view = nullptr;
};

TEST_F(HostServicesTest, EachCallReachesItsObject)
{
    QmHostServices& services = hostServices();

    // The director must hold the view first, since resize and getWinSize are expected to act on
    // this one.
    cocos2d::CCDirector::sharedDirector()->setOpenGLView(view);
    services.resize(1024, 768);
    EXPECT_EQ(view->getSize().width, 1024.0f);
    QmHostServices::WinSize size = services.getWinSize();
    EXPECT_EQ(size.width, 1024.0f);
    EXPECT_EQ(size.height, 768.0f);

    EXPECT_FALSE(services.isFullScreen());
    services.setFullScreenRequested(true);
    // The full screen state is read only after a resize has followed the request.
    services.resize(1024, 768);
    EXPECT_TRUE(services.isFullScreen());
    EXPECT_TRUE(view->isFullScreen());

    services.setSourceSize(640, 400);
    EXPECT_EQ(ScreenRenderer::instance().sourceWidth, 640);
    EXPECT_EQ(ScreenRenderer::instance().sourceHeight, 400);
    bool filtering = ScreenRenderer::instance().linearFiltering;
    // The renderer belongs to the whole process, so the test flips whatever value it finds and
    // puts it back afterwards.
    services.setLinearFiltering(!filtering);
    EXPECT_EQ(ScreenRenderer::instance().linearFiltering, !filtering);
    services.setLinearFiltering(filtering);

    services.setBlankFrames(4);
    EXPECT_EQ(EmulatorHost::instance().blankFrames.load(), 4);
    services.setBlankFrames(0);

    int32_t frame = EmulatorHost::instance().frame;
    services.scheduleSessionEnd();
    // Callbacks are keyed by frame number: the session's end must be waiting exactly
    // kSessionEndDelay frames after the current one. It is cleared next so that it cannot run in
    // the process's shared host.
    EXPECT_EQ(EmulatorHost::instance().callbacks.count(frame + EmulatorHost::kSessionEndDelay), 1u);
    EmulatorHost::instance().callbacks.clear();

    EXPECT_EQ(services.menuLanguage(), QmNullHostServices::kLanguageEnglish);
    // Set on the concrete object and read through the interface; English is restored because the
    // instance is shared.
    HostServices::instance().setMenuLanguage(4);
    EXPECT_EQ(services.menuLanguage(), 4);
    HostServices::instance().setMenuLanguage(QmNullHostServices::kLanguageEnglish);
}

} // namespace

namespace {

TEST(HostServicesTexts, TheFrontEndsTextsAndTitleSizeAnswerOnceHandedOver)
{
    HostServices& services = HostServices::instance();
    // Without a source, a text's key is returned as the text itself.
    EXPECT_EQ(services.menuText("continue_text"), "continue_text");
    // Hands over two callables, one that turns a key into its text and one that gives the title's
    // font size. Passing null for both, as below, brings back the key as the answer.
    services.setMenuTextSource([](const std::string& key) { return "text of " + key; }, [] { return 57; });
    EXPECT_EQ(services.menuText("continue_text"), "text of continue_text");
    EXPECT_EQ(services.titleFontSize(), 57);
    services.setMenuTextSource(nullptr, nullptr);
    EXPECT_EQ(services.menuText("continue_text"), "continue_text");
}

} // namespace

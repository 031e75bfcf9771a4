// The new-platform template: the app builds over its stubbed backends and
// runs on them, from the menu's first frame to the back key that ends it.
#include <gtest/gtest.h>

#include "app/app.h"
#include "content/content_pack.h"
#include "demo_pack.h"
#include "platform/input.h"
#include "platform/template/template_renderer.h"
#include "platform/template/template_sound.h"
#include "platform/template/template_system.h"
#include "support/app_harness.h"

namespace {

TEST(TemplateBackend, TheAppRunsOverItsStubs) {
    content::ContentPack pack = tools::demo_pack_in_memory(content::Catalogue());
    testing_support::TempDir data;
    platform::template_backend::TemplateRenderer renderer;
    platform::template_backend::TemplateSound sound;
    platform::template_backend::TemplateSystem system;
    app::App app(pack, data.file("data.ini"), renderer, sound, system);
    app.start();
    app.frame(true);
    EXPECT_EQ(app.scene().screen(), "menu");
    EXPECT_FALSE(app.quit_requested());

    platform::InputEvent back;
    back.type = platform::InputEvent::Type::back;
    app.queue_input(back);
    app.frame(true);
    EXPECT_TRUE(app.quit_requested()) << "the menu's back key ends the app through the template's system";
}

}  // namespace

// The element kinds of the menu screen, the Menu button that returns to it,
// and the intro and contact screens it opens.
#pragma once

#include <string_view>

namespace menu::kind {

inline constexpr std::string_view menu_title = "menu_title";
inline constexpr std::string_view btn_start = "btn_start";
inline constexpr std::string_view btn_favourites = "btn_favourites";
inline constexpr std::string_view btn_intro = "btn_intro";
inline constexpr std::string_view btn_contact = "btn_contact";
inline constexpr std::string_view btn_quit = "btn_quit";
inline constexpr std::string_view btn_menu = "btn_menu";
inline constexpr std::string_view intro_pg1 = "intro_pg1";
inline constexpr std::string_view intro_pg2 = "intro_pg2";
inline constexpr std::string_view contact_text = "contact_text";
inline constexpr std::string_view fb_icon = "fb_icon";

}  // namespace menu::kind

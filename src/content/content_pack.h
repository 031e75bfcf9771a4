// A content pack: the folder of assets named by the naming scheme, with image
// sizes, titles and screen layouts. It can also be filled in memory for tests.
//
//   images/<name>.png       every image, named as the element that shows it
//   sounds/<id>.ogg|.wav     sounds by sound id (hadith number or segment id)
//   fonts/heading.ttf, fonts/small.ttf
//   titles.txt               line N is the title of hadith N, '#' = line break
//   layouts/<screen>.layout  one element per line: kind x y
//   overlays.txt             "highlightNNNN PART" per line: the page part an overlay stays on
//   catalogue.json           optional: the pack's own catalogue of the 42 hadith
//   contact.txt              optional: the maker's https address, which the contact icon opens
//   edition.txt              optional: the edition's name, one line, which the desktop's media controls show
//   words/                   optional: the words a screen reader says (content/pack_words.h)
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalogue.h"
#include "content/image_rules.h"
#include "content/pack_words.h"
#include "platform/images.h"
#include "platform/renderer.h"
#include "scene/layout.h"

namespace content {

class ImageSizesAhead;

// The largest text file of a pack that is read (titles, layouts, overlays).
constexpr std::size_t max_pack_text_bytes = 1 << 20;

// The file of a pack that holds the maker's web address, one line.
constexpr const char* pack_contact_file = "contact.txt";

// The maker's address in the pack at `root`; empty, with `problem` set, when
// the file cannot be read or holds an address the browser may not be given,
// and empty without a problem when the pack has no such file.
std::string read_contact_url(const std::string& root, std::string& problem);

// The pack's text files, by their path in the pack, and the extensions a
// sound's file may have, the first found played.
inline constexpr const char* titles_file = "titles.txt";
inline constexpr const char* overlays_file = "overlays.txt";
std::string layout_file(std::string_view screen);
inline constexpr const char* sound_extensions[] = {".ogg", ".wav"};

// The file of a pack that holds the edition's name, one line.
constexpr const char* pack_edition_file = "edition.txt";
// The longest edition name read, in bytes: a line a media control shows.
constexpr std::size_t max_edition_name_bytes = 256;

// The edition's name in the pack at `root`; empty, with `problem` set, when
// the file cannot be read, is longer than max_edition_name_bytes, is not
// UTF-8 text or holds a control or direction character (what
// base::first_control_character finds), and empty without a problem when the
// pack has no such file.
std::string read_edition_name(const std::string& root, std::string& problem);

// A two-line title ('#' between the lines) on one line, one space between words.
std::string one_line_title(const std::string& title);

// Whether a word can name an element kind: 1 to 64 of a-z, 0-9 and '_'.
bool valid_kind_name(std::string_view kind);

// The most elements a screen's layout places: a few dozen is usual, and each
// one costs every frame.
constexpr std::size_t max_layout_elements = 256;

// What tells of a file's unusable lines, one line each: the first few by
// number ("FILE: line N is WHAT"), the rest counted ("FILE: K more lines are
// WHAT"), so that a binary file or thousands of bad lines say enough in a few.
std::vector<std::string> bad_lines_said(const std::string& file, const std::vector<int>& bad, const std::string& what);

// Parses a layout file's text; the line numbers of unusable lines go to
// `bad_lines`. Usable lines past the first max_layout_elements are left out
// and counted in `left_out`.
scene::Layout parse_layout(const std::string& text, std::vector<int>* bad_lines = nullptr,
                           std::size_t* left_out = nullptr);
// Parses titles.txt: entry N is line N, the title of hadith N (entry 0 and
// missing lines empty); always 43 entries.
std::vector<std::string> parse_titles(const std::string& text);
// Parses overlays.txt: overlay name to page part; unusable lines are skipped.
std::map<std::string, std::string> parse_overlay_parts(const std::string& text);
// The catalogue of the pack in `root`: its catalogue.json when it has one the
// app can use, else the built-in table, with `problem` saying why the file
// was refused (empty when there is none or it was used).
Catalogue load_pack_catalogue(const std::string& root, std::string& problem);
// The width and height in a PNG file's header (read_png_header), without
// decoding it; none for a file that is no PNG or a side over max_png_side.
// The app and the checker hold images to their role's rule instead.
constexpr int max_png_side = 16384;
std::optional<platform::Size> png_size(const std::string& path);

// The app's four screens, each built from its layout file.
namespace screen {
inline constexpr std::string_view menu = "menu";
inline constexpr std::string_view reader = "reader";
inline constexpr std::string_view intro = "intro";
inline constexpr std::string_view contact = "contact";
}  // namespace screen

class ContentPack : public platform::ImageSizes, public scene::LayoutSource {
public:
    static constexpr std::string_view screens[] = {screen::menu, screen::reader, screen::intro, screen::contact};

    // An empty pack, filled in memory.
    ContentPack() = default;
    // A pack on disk. Titles and layouts are read now; image sizes on first use.
    explicit ContentPack(std::string root);

    // The image's size; for a page part, adjusted as set_page_size() says.
    std::optional<platform::Size> image_size(const std::string& image) const override;
    // The size of the image as the pack holds it; none when missing or unusable.
    std::optional<platform::Size> found_image_size(const std::string& image) const;
    const scene::Layout* layout(const std::string& screen) const override;
    // The pack's own catalogue (catalogue.json) when it has a usable one, else the built-in table.
    const Catalogue& catalogue() const { return catalogue_; }
    void set_catalogue(Catalogue catalogue) { catalogue_ = std::move(catalogue); }
    // The title of hadith N, '#' marking the line break; empty when missing.
    const std::string& title(int hadith) const;
    // The maker's address from contact.txt, which the contact screen's icon
    // opens; empty when the pack names none or one the browser may not be given.
    const std::string& contact_url() const { return contact_url_; }
    // The edition's name from edition.txt; empty when the pack names none.
    const std::string& edition_name() const { return edition_name_; }
    void set_edition_name(std::string name) { edition_name_ = std::move(name); }
    // The page part whose y a segment overlay takes while the page scrolls;
    // empty when the overlay stays where it was created.
    const std::string& overlay_part(const std::string& overlay) const;

    // The words a screen reader says: the interface's, and hadith N's
    // (read when first wanted; nullptr when the pack has none for it). A
    // pack without words says so once, and its screens are offered unnamed.
    const PackWords& words() const { return words_; }
    PackWords& words() { return words_; }
    const HadithWords* hadith_words(int hadith) const;

    std::string image_path(const std::string& image) const;
    // The first existing file for the sound id, or an empty string.
    std::string sound_path(int sound_id) const;
    std::string font_path(platform::Font font) const;
    const std::string& root() const { return root_; }
    bool on_disk() const { return !root_.empty(); }

    void set_image_size(const std::string& image, platform::Size size) { sizes_[image] = size; }
    // The size a pack's index gives in place of the file's header (a pack
    // served as static files): held to the same rules as a header's size
    // when the image is first asked for.
    void set_listed_image_size(const std::string& image, platform::Size size) { listed_sizes_[image] = size; }
    // What keeps an image of `size` from being shown, as the line that says
    // so goes on after "images/NAME.png: " ("720x60000 px; a page is at most
    // 720x10240; not shown"); empty when it may be shown: its role's limit
    // (set_image_role), else the most pixels any image may have.
    std::string image_size_problem(const std::string& image, platform::Size size) const;
    void set_layout(const std::string& screen, scene::Layout layout) { layouts_[screen] = std::move(layout); }
    void set_title(int hadith, std::string title);
    void set_overlay_part(const std::string& overlay, std::string part) { overlay_parts_[overlay] = std::move(part); }
    // Makes an image a page part of the given size, so that its element
    // covers the screen where a page does whatever its picture (it must stop
    // at the stopper and be found at the probe point): a missing or unusable
    // one takes this size and draws nothing; a narrower one takes this width
    // and draws as it is. A width other than this one is reported.
    void set_page_size(const std::string& image, platform::Size size) { page_sizes_[image] = size; }
    // What the image is for, which bounds its size (image_size_problem): one
    // too large for its role is told and not shown.
    void set_image_role(const std::string& image, ImageRole role) { image_roles_[image] = role; }
    // Elements that have no image by design; their missing file is not reported.
    void expect_no_image(const std::string& image) { imageless_.insert(image); }

    // Reads the size of every image file of the pack on a thread of its own
    // from now on; a size asked for is then usually known without reading the
    // disk. Problems are still told when an image is first asked for.
    void read_image_sizes_ahead();
    // Whether that reading has finished.
    bool image_sizes_read_ahead() const;

    // Problems met so far, one line each, for the terminal.
    const std::vector<std::string>& problems() const { return problems_; }
    // Tells a problem of the pack on the terminal, once however often it is met.
    void report_problem(const std::string& what) const { report_once(what); }

private:
    void report_once(const std::string& what) const;

    std::string root_;
    Catalogue catalogue_;
    mutable std::map<std::string, std::optional<platform::Size>> sizes_;
    std::map<std::string, platform::Size> listed_sizes_;
    // Shared, so that the pack stays copyable.
    std::shared_ptr<const ImageSizesAhead> sizes_ahead_;
    std::map<std::string, platform::Size> page_sizes_;
    std::map<std::string, scene::Layout> layouts_;
    std::vector<std::string> titles_ = std::vector<std::string>(43);
    std::string contact_url_;
    std::string edition_name_;
    std::map<std::string, std::string> overlay_parts_;
    PackWords words_;
    // How many of the words' problems have been told.
    mutable std::size_t words_problems_told_ = 0;
    std::set<std::string> imageless_;
    std::map<std::string, ImageRole> image_roles_;
    // Why the images folder cannot be read, said once for all its images.
    std::string images_folder_problem_;
    mutable std::set<std::string> reported_;
    mutable std::vector<std::string> problems_;
};

}  // namespace content

// An edition source folder: its edition.ini with every key the builder knows
// and its default, the hadith files it holds or takes from its base edition,
// and the titles.
//
//   edition.ini                  fonts, colours, sizes, every interface text; `base` names a source
//                                whose files and keys fill whatever this one lacks
//   titles.txt                   line N: the title of hadith N, '#' between two lines
//   list.txt                     line N: hadith N's label on its list button (default: the title)
//   hadith/NN/arabic.txt         the Arabic text, one segment a paragraph
//   hadith/NN/translation.txt    the translation, paragraphs as the translator likes
//   hadith/NN/recitation.EXT     the full recitation: wav, flac, ogg, oga, opus or mp3
//   hadith/NN/labels.txt         one label a segment, as the audio editor exports its label track
//   icon.png                     the site's icon, for make_app_icon (edition_icon.h); the pack holds none
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "draw.h"
#include "fonts.h"
#include "source_text.h"

namespace pack {

namespace fs = std::filesystem;

enum class KeyKind { text, colour, number, fonts, path, choice, numbers, address, name };

// One key of edition.ini with its default.
struct KeySpec {
    const char* section;
    const char* key;
    KeyKind kind;
    const char* fallback;
    double low = 0, high = 0;  // numbers: the range; choice: unused
    const char* choices = "";  // choice: the words allowed, space separated
};

// Every key the builder reads, in the order a complete edition.ini lists them.
const std::vector<KeySpec>& edition_keys();

// The interface texts that are said, never drawn, begin so ("spoken_paused").
constexpr const char* spoken_prefix = "spoken_";

// How many paragraphs the intro and contact texts may have (intro_1 ...).
constexpr int intro_paragraphs = 12;
constexpr int contact_paragraphs = 6;

// A value of edition.ini where it came from: a source of the chain, or the default.
struct Setting {
    std::string value;
    std::string file;  // as shown in messages; empty for a default
    int line = 0;
    fs::path folder;   // relative paths are relative to this folder
};

// A line of titles.txt or list.txt with its place.
struct SourceLine {
    std::string text;
    std::string file;
    int line = 0;
};

struct HadithFiles {
    fs::path arabic, translation, recording, labels;
};

// A recording may be in any of these formats.
const std::vector<std::string>& recording_extensions();

class Edition {
public:
    fs::path root;
    // The source, then its base, its base's base ...
    std::vector<fs::path> chain;
    // False when the source or one of its bases could not be read: nothing
    // after the chain was then loaded.
    bool whole = false;
    std::map<std::string, Setting> settings;  // "section.key"
    std::array<HadithFiles, content::hadith_count + 1> hadith;
    std::array<SourceLine, content::hadith_count + 1> titles;
    std::array<SourceLine, content::hadith_count + 1> list_labels;
    std::set<int> small_titles;

    const std::string& text(const std::string& id) const;
    double number(const std::string& id) const;
    Rgba colour(const std::string& id) const;
    // Why `id`'s value is no colour, as a message says it with the edition's
    // folder as `dir` names it ("DIR/edition.ini:2: colours.bar 'dark' is not
    // a colour #rrggbb or #rrggbbaa"); empty when it is one.
    std::string colour_problem(const fs::path& dir, const std::string& id) const;
    // "edition.ini:12" for messages about a key; "edition.ini" for a default.
    std::string where(const std::string& id) const;
    // A path as messages show it: relative to the source folder where it can be.
    std::string shown(const fs::path& path) const;
    // The font files of a role, first choice first.
    std::vector<fs::path> font_files(FontRole role) const;
    // The title's form: one line, two lines, or two lines in the small font.
    content::TitleForm title_form(int hadith) const;
};

// Reads the source folder and its bases; every problem found goes to `problems`.
Edition load_edition(const fs::path& root, Problems& problems);

// Reads a text file of at most max_text_file_bytes; false with `why` otherwise.
bool read_text_file(const fs::path& path, std::string& out, std::string& why);

}  // namespace pack

// hadith-web-pack [--web-forms [--vorbis-quality Q]] PACK OUT: the content pack PACK as the browser
// build serves it: its files copied to OUT (replaced as a whole), with the index
// of its text files, image sizes and sounds (content/pack_index.h) beside them.
// With --web-forms its images, texts and sounds go in the forms a phone
// fetches best instead (web_forms.h).
// OUT follows hadith-pack build's rules: a record in it lists what this tool
// wrote, and nothing else is ever removed.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/script.h"
#include "base/regular_file.h"
#include "base/number.h"
#include "base/utf8.h"
#include "content/content_pack.h"
#include "content/pack_index.h"
#include "out_folder.h"
#include "pack_folder.h"
#include "web_forms.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* tool = "hadith-web-pack";
constexpr const char* record_file = ".hadith-web-pack";
constexpr pack::FolderOwner owner = {tool, "a site's copy of a pack made by hadith-web-pack", record_file, tool,
                                     "the site's copy"};

// What goes into the copy: each file by its path in the pack, from where it
// is read (itself, or the file of the pack a link inside it leads to); and
// what cannot go, each with why.
struct Plan {
    std::vector<std::pair<std::string, fs::path>> files;
    std::vector<std::string> refused;
};

// What an entry is that is neither a folder, a file nor a link: "a FIFO", "a device".
std::string kind_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? base::kind_of_mode(st.st_mode) : "gone while read";
}

// Every entry under `folder`, never following a link to a folder (two links
// to '.' would go on without end) nor one that leads out of the pack. The
// builder's own dot files (its record, its temporaries) stay behind, and so
// does an index at the top, which the copy gets afresh.
void plan_copy(const fs::path& pack, const fs::path& folder, const std::string& prefix, Plan& plan) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.front() == '.' || (prefix.empty() && name == content::pack_index_file)) continue;
        const std::string rel = prefix + name;
        if (!base::valid_utf8_text(name)) {
            plan.refused.push_back(prefix + app::shown_word(name) + " (a name that is not UTF-8)");
            continue;
        }
        std::error_code type_ec;
        const fs::file_type type = it->symlink_status(type_ec).type();
        if (type == fs::file_type::directory) {
            plan_copy(pack, path, rel + "/", plan);
        } else if (type == fs::file_type::regular) {
            plan.files.emplace_back(rel, path);
        } else if (type != fs::file_type::symlink) {
            plan.refused.push_back(rel + " (" + kind_of(path) + ")");
        } else if (const fs::path target = pack::resolved_path(path); !pack::lies_within(target, pack)) {
            plan.refused.push_back(rel + " (a link out of the pack)");
        } else {
            const fs::file_status led_to = fs::status(path, type_ec);
            if (fs::is_regular_file(led_to)) {
                plan.files.emplace_back(rel, target);
            } else if (fs::is_directory(led_to)) {
                plan.refused.push_back(rel + " (a link to a folder)");
            } else if (fs::exists(led_to)) {
                plan.refused.push_back(rel + " (a link to " + kind_of(target) + ")");
            } else {
                plan.refused.push_back(rel + " (a link that leads nowhere)");
            }
        }
    }
    if (ec) plan.refused.push_back(prefix.empty() ? "(its contents cannot be listed)" : prefix + " (cannot be listed)");
}

// The files without which a pack shows nothing: its titles and every screen's layout.
std::vector<std::string> files_a_pack_needs() {
    std::vector<std::string> files = {content::titles_file};
    for (std::string_view screen : content::ContentPack::screens) files.push_back(content::layout_file(screen));
    return files;
}

// A file of the pack into the copy: linked where the file system allows
// (the builder replaces a pack with new files, never writes into old ones),
// else copied, which takes a regular file only and makes a new one.
bool copy_into(const fs::path& from, const fs::path& to, std::string& why) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    if (fs::copy_file(from, to, ec)) return true;
    why = ec.message();
    return false;
}

int refuse(const std::string& line) {
    std::cerr << tool << ": " << line << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --web-forms, and with it --vorbis-quality Q (-0.1 to 1), before PACK OUT.
    bool web_forms = false, quality_given = false;
    webforms::Options options;
    while (argc > 3 && std::string(argv[1]).rfind("--", 0) == 0) {
        const std::string option = argv[1];
        if (option == "--web-forms") {
            web_forms = true;
        } else if (option == "--vorbis-quality" && argc > 4) {
            const std::optional<double> q = base::parse_number(argv[2], -0.1, 1.0);
            if (!q) return refuse(std::string("--vorbis-quality '") + argv[2] + "' is not a number from -0.1 to 1");
            options.vorbis_quality = *q;
            quality_given = true;
            ++argv;
            --argc;
        } else {
            break;
        }
        ++argv;
        --argc;
    }
    if (argc != 3 || (quality_given && !web_forms)) {
        std::cerr << "usage: hadith-web-pack [--web-forms [--vorbis-quality Q]] PACK OUT\n";
        return 2;
    }
    const fs::path given_pack = argv[1];
    const std::string pack_problem = base::folder_problem(given_pack.string());
    if (pack_problem == "missing") return refuse(given_pack.string() + ": no such folder");
    if (!pack_problem.empty()) return refuse(given_pack.string() + ": " + pack_problem);
    const fs::path pack = pack::resolved_path(given_pack);

    // OUT is resolved once: the copy is made beside the folder a link or a
    // trailing '/' leads to, and swapped in there.
    fs::path out;
    std::string why;
    if (!pack::resolve_out(argv[2], out, why)) return refuse(std::string(argv[2]) + ": " + why + "; nothing was written");
    std::string refusal = pack::overlap_refusal(out, pack, "pack", owner);
    if (!refusal.empty()) return refuse(refusal);

    Plan plan;
    plan_copy(pack, pack, "", plan);
    if (!plan.refused.empty()) {
        std::sort(plan.refused.begin(), plan.refused.end());
        return refuse(pack.string() + ": not a file of the pack, so never copied to a site: " + pack::few_of(plan.refused) +
                      "; nothing was written");
    }
    std::set<std::string> files;
    for (const auto& [rel, from] : plan.files) files.insert(rel);
    for (const std::string& needed : files_a_pack_needs()) {
        if (!files.count(needed)) return refuse(pack.string() + ": is not a content pack (no " + needed + "); nothing was written");
    }

    const pack::FolderRecord record = pack::read_file_record(out / record_file, tool);
    refusal = pack::replace_refusal(out, owner, record);
    if (!refusal.empty()) return refuse(refusal);

    tools::remove_stale_temporaries(out);
    const fs::path fresh = out.string() + ".tmp-" + std::to_string(::getpid());
    std::error_code ec;
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh, ec);
    auto fail = [&](const std::string& what) {
        fs::remove_all(fresh, ec);
        return refuse(what + "; " + out.string() + " is left as it was");
    };
    if (ec) return fail("cannot make " + fresh.string() + " (" + ec.message() + ")");
    content::PackIndex listed;
    std::set<std::string> replaced;
    if (web_forms) {
        listed = content::index_pack(pack.string());
        std::set<std::string> written;
        options.threads = static_cast<int>(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
        if (!webforms::write_web_forms(pack, listed, fresh, options, replaced, written, why)) {
            return fail(pack.string() + ": the web forms cannot be made: " + why);
        }
        files.insert(written.begin(), written.end());
    }
    for (const auto& [rel, from] : plan.files) {
        if (replaced.count(rel)) {
            files.erase(rel);
            continue;
        }
        if (!copy_into(from, fresh / rel, why)) return fail((pack / rel).string() + ": cannot be copied (" + why + ")");
    }
    if (!web_forms) listed = content::index_pack(fresh.string());
    const std::string index = content::write_pack_index(listed);
    if (!tools::write_new_file(fresh / content::pack_index_file, index, why)) {
        return fail(std::string(content::pack_index_file) + ": cannot be written (" + why + ")");
    }
    files.insert(content::pack_index_file);
    if (!tools::write_new_file(fresh / record_file, pack::file_record_text(tool, fresh, files, false), why)) {
        return fail(std::string(record_file) + ": cannot be written (" + why + ")");
    }
    // Anything put into OUT while the copy was made is not the record's either.
    refusal = pack::replace_refusal(out, owner, record);
    if (!refusal.empty()) return fail(refusal);
    if (!tools::replace_folder(fresh, out)) return fail("cannot put the copy in place");
    return 0;
}

// The edition builder's figures: the full build of the demo edition's 42
// hadith, a second build of the unchanged source, and a build after one
// hadith's translation changed, taken in one run on this machine.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <stdlib.h>

#include "build.h"
#include "demo_edition.h"
#include "figures.h"

namespace fs = std::filesystem;

namespace {

// Only build_pack is inside the timed span. Its report is held in memory and reaches stderr only
// when the exit code is non-zero; the summary goes back through the reference.
double timed_build(const fs::path& source, const fs::path& out, pack::BuildSummary& summary) {
    pack::BuildOptions options;
    options.source = source;
    options.out = out;
    options.progress = false;
    std::ostringstream report;
    const auto start = std::chrono::steady_clock::now();
    summary = pack::build_pack(options, report);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (summary.exit_code != 0) std::cerr << report.str();
    return s;
}

// Adds up regular files at every depth; directory entries themselves count for nothing.
std::uintmax_t folder_bytes(const fs::path& dir) {
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) bytes += e.file_size();
    }
    return bytes;
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "pack-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real folder name only after this
    // call.
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern, source = dir / "source", out = dir / "pack";
    if (!pack::write_demo_edition(source, std::cerr)) return 1;

    pack::BuildSummary first, second, third;
    const double t1 = timed_build(source, out, first);
    // The order matters: each build reuses the same source and out folders, so this one meets the
    // first one's result.
    const double t2 = timed_build(source, out, second);
    // The temporary stream closes at the end of this statement, so the new text is written out
    // before the third build starts.
    std::ofstream(source / "hadith/07/translation.txt", std::ios::trunc) << "A translation made shorter.\n";
    const double t3 = timed_build(source, out, third);
    // The ratio below means something only if the second build found nothing to do and the third
    // rebuilt exactly one hadith.
    const bool ok = first.exit_code == 0 && second.up_to_date && third.hadith_built == 1;
    bench::print_info("full build of the demo edition (42 hadith)",
                      bench::format("%.2f s on %.0f cores", t1, static_cast<double>(std::thread::hardware_concurrency())));
    // With a first build of 2 s, the second must take less than 0.2 s.
    bench::print_figure("second build, unchanged source / first", bench::format("%.4f (%.3f s)", t2 / t1, t2),
                        "< 0.1", ok && t2 < 0.1 * t1, ok);
    bench::print_info("build after one hadith changed", bench::format("%.2f s (%.2f of the first)", t3, t3 / t1));
    // Taken before the Ogg build below writes to the same folder.
    bench::print_info("the demo edition's pack", bench::format("%.1f MB (WAV sounds)", folder_bytes(out) / 1e6));
    // The same edition with its sounds encoded as Ogg Vorbis: every hadith again.
    std::ifstream in(source / "edition.ini");
    // The whole file is in memory before it is truncated for rewriting.
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = ini.find("format = wav");
    // 12 is the length of "format = wav".
    if (at != std::string::npos) ini.replace(at, 12, "format = ogg");
    std::ofstream(source / "edition.ini", std::ios::trunc) << ini;
    pack::BuildSummary fourth;
    const double t4 = timed_build(source, out, fourth);
    bench::print_info("full build with Ogg Vorbis sounds", bench::format("%.2f s, pack %.1f MB", t4, folder_bytes(out) / 1e6));
    std::error_code ec;
    fs::remove_all(dir, ec);
    // The exit code follows ok alone; a missed time target does not change it.
    return ok ? 0 : 1;
}

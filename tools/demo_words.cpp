// The demo content's generated words and texts.
#include "demo_words.h"

#include <cctype>

namespace tools {

namespace {

// Placeholder Arabic: common words, the conjunction written joined to the
// word after it as Arabic spelling has it.
const char* const arabic_nouns[] = {"الرحمة", "النية",  "الصبر",  "العلم",  "الصدق",   "اللطف",  "الصلاة",
                                    "الصدقة", "الإيمان", "الجار",  "الأمانة", "الشكر",   "الخير",  "القلب",
                                    "العمل",  "الحق",   "الطريق", "الناس",  "الكلمة",  "السلام", "الأهل"};
// Exactly twelve entries, the bound arabic_word passes to r.next; a word added here is not picked
// until that bound grows, and a word removed lets the index run past the end.
const char* const arabic_links[] = {"في", "من", "على", "إلى", "عن", "مع", "قال", "كان", "كل", "هذا", "يوم", "بين"};

// Sixteen topics, matching the r.next(16) draws in english_sentence.
const char* const english_topics[] = {"mercy",    "intention", "patience", "knowledge", "truth",   "kindness",
                                      "prayer",   "charity",   "faith",    "neighbours", "honesty", "gratitude",
                                      "good work", "the heart", "peace",    "family"};

}  // namespace

// Every call takes exactly two draws from r, whichever kind of word results. One draw more or less
// would shift each later word made from the same generator.
std::string arabic_word(Random& r) {
    const unsigned pick = r.next(10);
    // Of the ten picks, 0 to 2 give a link word, 3 to 8 a plain noun and 9 a noun with the
    // conjunction joined on.
    if (pick < 3) return arabic_links[r.next(12)];
    const std::string noun = arabic_nouns[r.next(21)];
    return pick == 9 ? "و" + noun : noun;
}

std::string english_sentence(Random& r) {
    // The two topics are drawn independently, so a sentence can name the same one twice. Each
    // declarator is complete before the next starts, so a takes the earlier draw and the result
    // does not depend on the compiler.
    const std::string a = english_topics[r.next(16)], b = english_topics[r.next(16)];
    switch (r.next(5)) {
    case 0:
        return "Whoever holds to " + a + " finds the way to " + b + ".";
    case 1:
        return "The one who shows " + a + " is rewarded with " + b + ".";
    case 2:
        return "Keep to " + a + ", for it leads to " + b + ".";
    case 3:
        return "Speak of " + a + " and practise " + b + " every day.";
    default:
        return "There is no good in " + a + " without " + b + ".";
    }
}

// The steps run in order, each on what the last one left. "Hadith 3: on mercy #and truth" becomes
// "on mercy #and truth", then "mercy #and truth", "mercy " with its trailing space, "mercy" and at
// last "Mercy". A title without ": " keeps its beginning, and an empty one stays empty.
std::string short_title(const std::string& title) {
    std::string t = title;
    const auto colon = t.find(": ");
    if (colon != std::string::npos) t = t.substr(colon + 2);
    if (t.compare(0, 3, "on ") == 0) t = t.substr(3);
    // Cuts at whichever of # or a comma comes first. This has to come before the trimming, as it
    // can expose a space at the end.
    const auto cut = t.find_first_of("#,");
    if (cut != std::string::npos) t = t.substr(0, cut);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // hold for bytes outside ASCII.
    if (!t.empty()) t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    return t;
}

const std::vector<std::string>& demo_intro_paragraphs() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<std::string> texts = {
        "This reader brings together forty-two short hadith. Each one is shown as a page of Arabic text, with an "
        "English translation one touch away, and with a recitation that you can play whole or one segment at a time.",
        "Press Start on the menu to see the list. Put your finger on a number to see that hadith's title, and lift "
        "it to open the hadith. Swipe left or right to move to the next or the previous hadith; drag a long page up "
        "and down to read all of it.",
        "Play recites the whole hadith. Pause holds it and Play goes on from there; Stop ends it. With Loop on, the "
        "recitation starts again each time it ends.",
        "Next and Previous step through the hadith one segment at a time. Each segment repeats while its words are "
        "marked on the page, so you can listen and follow along.",
        "The English button shows the translation of the hadith on screen; the Arabic button brings back the Arabic "
        "text. While the translation is shown the recitation is silent.",
        "The star marks a hadith as a favourite. Favourites on the menu lists every hadith you have marked, and "
        "opens any of them directly.",
        "The List button takes you back to the list of all forty-two, and Menu returns to the menu. The first time "
        "you open a hadith, a pointer walks you through the player's controls: lift your finger to go on to the "
        "next one.",
        "On a computer the mouse stands in for the finger, and the Escape key does the work of the Back key.",
        "This is demonstration content: the texts, titles and recitations are placeholders."};
    return texts;
}

const std::vector<std::string>& demo_contact_paragraphs() {
    static const std::vector<std::string> texts = {
        "We would be glad to hear from you: questions, corrections of the text or the translation, and "
        "ideas for the app are all welcome.",
        "Tap the icon below to visit our page and send us a message.",
        "Press Back (Escape on a computer) or Menu below to return to the menu."};
    return texts;
}

}  // namespace tools

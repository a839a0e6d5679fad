// The stand-in companion's own words in every host language: the buttons and the measure radios of
// the real dialog show them as Windows-1252 bytes, and a language it has no words for gets English.
#include <gtest/gtest.h>

#include <string>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"

namespace testbed {
namespace {

// Opens the real dialog once for each row of a word table, with the host's language set to the
// row's number, and compares the captions with the row's words. The rows of kWordsCases are fed to
// the single TEST_P at the end, whose fixture reads each caption and drops the ampersands before
// it is compared. A row is filled by position, so its words must keep the order of these fields.
struct WordsCase {
    int32_t language;
    const char* play;
    const char* close;
    const char* options;
    const char* all;
    const char* none;
    const char* measure;
};

// The German word for close is split into two literals because a hex escape takes in every hex
// digit that follows it: unsplit, the e of "en" would become part of \xDF.
const WordsCase kWordsCases[] = {
    {0, "Play", "Close", "Options...", "All", "None", "Measure"},
    {2, "Wiedergabe", "Schlie\xDF" "en", "Optionen...", "Alle", "Keine", "Takt"},
    {3, "Riproduci", "Chiudi", "Opzioni...", "Tutti", "Nessuno", "Battuta"},
    {4, "Lecture", "Fermer", "Options...", "Tout", "Aucun", "Mesure"},
    {5, "Reproducir", "Cerrar", "Opciones...", "Todo", "Ninguno", "Comp\xE1s"},
    {7, "Spela", "St\xE4ng", "Alternativ...", "Alla", "Ingen", "Takt"},
    {9, "Afspelen", "Sluiten", "Opties...", "Alles", "Geen", "Maat"},
    {10, "Weergeven", "Sluiten", "Opties...", "Alle", "Geen", "Maat"},
    {12, "Spill av", "Lukk", "Alternativer...", "Alle", "Ingen", "Takt"},
    {11, "Play", "Close", "Options...", "All", "None", "Measure"},  // no such language
};

// CTest names each case with this.
void PrintTo(const WordsCase& c, std::ostream* out) { *out << "language " << c.language; }

class CompanionWordsTest : public OpenDialogTest, public ::testing::WithParamInterface<WordsCase> {
protected:
    // A caption may hold & before its shortcut letter, so "&Play" compares as "Play". Every & is
    // dropped, a doubled one too.
    std::string Plain(int id) {
        std::string plain;
        for (char c : Text(id))
            if (c != '&') plain += c;
        return plain;
    }
};

TEST_P(CompanionWordsTest, TheDialogShowsTheCompanionsWordsInTheUsersLanguage) {
    const WordsCase& c = GetParam();
    BootOver([](DocumentBuilder&) {});
    // Set between the boot and ShowDialog, so that the language is in place before the captions
    // checked below are made.
    Host().userLanguage = c.language;
    ShowDialog();
    EXPECT_EQ(c.play, Plain(IDC_PLAY_BUTTON));
    EXPECT_EQ(c.close, Plain(IDC_CLOSE_BUTTON));
    EXPECT_EQ(c.options, Plain(IDC_OPTIONS_BUTTON));
    EXPECT_EQ(c.all, Plain(IDC_SELECT_ALL_BUTTON));
    EXPECT_EQ(c.none, Plain(IDC_SELECT_NONE_BUTTON));
    EXPECT_EQ(c.measure, Plain(IDC_START_MEASURE_RADIO));
    EXPECT_EQ(c.measure, Plain(IDC_STOP_MEASURE_RADIO));
}

INSTANTIATE_TEST_SUITE_P(Languages, CompanionWordsTest, ::testing::ValuesIn(kWordsCases),
                         [](const ::testing::TestParamInfo<WordsCase>& info) {
                             return TestCaseName("language " + std::to_string(info.param.language));
                         });

}  // namespace
}  // namespace testbed

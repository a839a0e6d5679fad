// The dialog's texts in the user language, as the controls show them and as the companion is
// asked for them.
#include <string.h>

#include <ostream>
#include <string>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"

namespace testbed {
namespace {

const int kTranslatedControls[] = {IDC_PLAY_BUTTON,          IDC_CLOSE_BUTTON,       IDC_OPTIONS_BUTTON,
                                   IDC_START_MEASURE_RADIO,  IDC_STOP_MEASURE_RADIO, IDC_START_FRAME,
                                   IDC_START_LEFTMOST_RADIO, IDC_STOP_FRAME,         IDC_STOP_END_RADIO,
                                   IDC_SELECT_ALL_BUTTON,    IDC_SELECT_NONE_BUTTON, IDC_SELECT_INVERT_BUTTON};

std::string WithoutShortcut(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != '&') plain += c;
    return plain;
}

// The text the plug-in last set on a control through the host.
std::string LastSetText(int id) {
    std::string text;
    for (const Call& c : CallsOf({"ord60"}))
        if (c.args.size() == 2 && static_cast<int>(c.args[1]) == id) text = c.text;
    return text;
}

void EmptyDocument(DocumentBuilder&) {}

class TextsTest : public OpenDialogTest {
protected:
    // An open dialog, translated once for the user language through host event 1. The host's
    // language is set once the plug-in has started, before it is invoked.
    void OpenTranslated(int32_t language) {
        BootOver(EmptyDocument);
        Host().userLanguage = language;
        ShowDialog();
        Log().calls.clear();
        FireHostEvent(1, 0);
    }
    std::vector<std::string> ScopeItems() { return ComboItems(IDC_SCOPE_COMBO); }
};

TEST_F(TextsTest, TranslationSetsTheTwelveTextsInOrderThenRefillsTheComboThenResolvesShortcuts) {
    OpenTranslated(0);
    ChooseScope(2);  // the third scope is chosen
    Log().calls.clear();
    FireHostEvent(1, 0);
    // Event 1 goes on with the scope switch, which starts by reading the combo box; what the
    // translation did is everything before it.
    std::vector<Call>& calls = Log().calls;
    for (size_t i = 1; i < calls.size(); ++i)
        if (calls[i - 1].fn == "FTXW_ResolveShortcuts" && calls[i].fn == "ord57") calls.resize(i);

    uint32_t d = Cell(dialog);
    const char* english[] = {"Play",    "Close",   "Options...",   "Measure", "Measure", "Start at",
                             "Leftmost measure", "Stop at", "End of piece", "All", "None", "Invert"};
    std::vector<ExpectedCall> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back({"ord60", {d, static_cast<uint32_t>(kTranslatedControls[i])}, english[i]});
    expected.push_back({"ord57", {d, IDC_SCOPE_COMBO, 0}});
    expected.push_back({"ord58", {d, IDC_SCOPE_COMBO, 0, 3}});
    EXPECT_TRUE(SameCalls(CallsOf({"ord60", "ord57", "ord58"}), expected));

    std::vector<Call> resolve = CallsOf({"FTXW_ResolveShortcuts"});
    ASSERT_EQ(1u, resolve.size());
    EXPECT_EQ("FTXW_ResolveShortcuts", Log().calls.back().fn) << "shortcuts come last";
    EXPECT_EQ(d, resolve[0].args[0]);
    EXPECT_EQ((std::vector<uint32_t>{10, 0, 1}), std::vector<uint32_t>(resolve[0].args.begin() + 2, resolve[0].args.end()));
    EXPECT_EQ("8,1,101,107,108,111,112,115,116,117", resolve[0].text) << "the two frames get no shortcut";
}

TEST_F(TextsTest, TheCompanionIsAskedWithTheFixedArguments) {
    OpenTranslated(0);
    std::vector<Call> byId = CallsOf({"FTX_TranslateID"});
    ASSERT_EQ(5u, byId.size());
    const uint32_t words[] = {14, 7, 16, 12, 13};
    for (size_t i = 0; i < byId.size(); ++i)
        EXPECT_EQ((std::vector<uint32_t>{words[i], 1, 10000, 0, 0, 0, 0}), byId[i].args);
    std::vector<Call> byWord = CallsOf({"FTX_TranslateWord"});
    ASSERT_EQ(2u, byWord.size());
    for (const Call& c : byWord) {
        EXPECT_EQ((std::vector<uint32_t>{1, 10000, 0, 0, 0}), std::vector<uint32_t>(c.args.begin() + 1, c.args.end()));
        EXPECT_EQ("Measure", c.text);
    }
    std::vector<Call> byTable = CallsOf({"FTX_TranslateFromTable"});
    ASSERT_EQ(12u, byTable.size()) << "five captions and seven scope names";
    for (const Call& c : byTable)
        EXPECT_EQ((std::vector<uint32_t>{9, 0, 10000, 0, 0}), std::vector<uint32_t>(c.args.begin() + 1, c.args.end()));
}

struct LanguageCase {
    int32_t language;
    std::vector<std::string> scopes;
    const char* startAt;
    const char* leftmost;
    const char* stopAt;
    const char* endOfPiece;
    const char* invert;
};

const LanguageCase kLanguageCases[] = {
    {0,
     {"Full Score", "Staff Set", "Selected measures", "Single Staff", "Group", "Staff System", "Specific staves"},
     "Start at", "Leftmost measure", "Stop at", "End of piece", "Invert"},
    {4,
     {"Partition enti\xE8" "re", "Ensemble de port\xE9" "es", "S\xE9" "lection", "Port\xE9" "e unique", "Groupe",
      "Syst\xE8" "me", "Certaines port\xE9" "es"},
     "Commencer \xE0", "Mesure la plus \xE0 gauche", "Arr\xEAter \xE0", "Fin de la pi\xE8" "ce", "Inverser"},
    {7,
     {"Hela partituret", "Set av notsystem", "Markerade takter", "Ett notsystem", "Grupp", "Partitursystem",
      "Valfria notsystem"},
     "B\xF6rja vid", "F\xF6rsta synliga takten", "Stoppa vid", "Slutet av stycket", "Invertera"},
    {10,
     {"Volledige partituur", "Notenbalkenset", "Geselecteerde maten", "Enkelvoudige notenbalk", "Groep", "Systeem",
      "Geselecteerde notenbalken"},
     "Van", "Linker maat", "Tot", "Einde", "Omkeren"},
    {9,
     {"Alle balken", "Set van balken", "Geselecteerde maten", "Een enkele balk", "Groep", "Systeem",
      "Willekeurige balken"},
     "Begin bij", "Eerste maat op scherm", "Stop bij", "Eind", "Omkeren"},
    {12,
     {"Fullt partitur", "Systemutvalg", "Valgte takter", "Et notesystem", "Gruppe", "Notesystem",
      "Valgfrie systemer"},
     "Start i", "F\xF8rste synlige takt", "Stopp i", "Slutten av stykket", "Motsatt"},
    {11,  // no such entry: the stand-in companion falls back to English
     {"Full Score", "Staff Set", "Selected measures", "Single Staff", "Group", "Staff System", "Specific staves"},
     "Start at", "Leftmost measure", "Stop at", "End of piece", "Invert"},
};

// CTest names each case with this.
void PrintTo(const LanguageCase& c, std::ostream* out) { *out << "language " << c.language; }

// Each language in a host of its own.
class LanguageTextsTest : public TextsTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTextsTest, EveryLanguageReachesTheControlsAsWindows1252Bytes) {
    const LanguageCase& c = GetParam();
    OpenTranslated(c.language);
    EXPECT_EQ(c.scopes, ScopeItems());
    EXPECT_EQ(c.startAt, Text(IDC_START_FRAME)) << "frames keep their text as set";
    EXPECT_EQ(c.stopAt, Text(IDC_STOP_FRAME));
    EXPECT_EQ(c.leftmost, WithoutShortcut(Text(IDC_START_LEFTMOST_RADIO)));
    EXPECT_EQ(c.endOfPiece, WithoutShortcut(Text(IDC_STOP_END_RADIO)));
    EXPECT_EQ(c.invert, WithoutShortcut(Text(IDC_SELECT_INVERT_BUTTON)));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTextsTest, ::testing::ValuesIn(kLanguageCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return TestCaseName("language " + std::to_string(info.param.language));
                         });

struct OptionsCase {
    int32_t language;
    const char* options;
};

const OptionsCase kOptionsCases[] = {{0, "Options..."}, {2, "Optionen..."}, {12, "Alternativer..."}};

// CTest names each case with this.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << "language " << c.language; }

// Each language in a host of its own.
class OptionsTextTest : public TextsTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsTextTest, OptionsIsTheTranslatedWordWithAnEllipsisInEveryLanguage) {
    const OptionsCase& c = GetParam();
    OpenTranslated(c.language);
    EXPECT_EQ(c.options, LastSetText(IDC_OPTIONS_BUTTON));
}

INSTANTIATE_TEST_SUITE_P(Languages, OptionsTextTest, ::testing::ValuesIn(kOptionsCases),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                             return TestCaseName("language " + std::to_string(info.param.language));
                         });

struct OverlongCase {
    size_t length;
    std::string expected;
};

const OverlongCase kOverlongCases[] = {
    {200, std::string(99, 'O')},
    {97, std::string(97, 'O') + ".."},
    {96, std::string(96, 'O') + "..."},
};

// CTest names each case with this.
void PrintTo(const OverlongCase& c, std::ostream* out) { *out << c.length << " characters"; }

// Each length in a host of its own.
class OverlongOptionsTest : public TextsTest, public ::testing::WithParamInterface<OverlongCase> {};

TEST_P(OverlongOptionsTest, AnOverlongOptionsWordIsCutInsteadOfOverrunningItsBuffer) {
    const OverlongCase& c = GetParam();
    Host().wordOverride[16] = std::string(c.length, 'O');
    OpenTranslated(0);
    EXPECT_EQ(c.expected, LastSetText(IDC_OPTIONS_BUTTON));
    EXPECT_EQ("Invert", WithoutShortcut(Text(IDC_SELECT_INVERT_BUTTON))) << "the texts after it are still set";
}

INSTANTIATE_TEST_SUITE_P(Lengths, OverlongOptionsTest, ::testing::ValuesIn(kOverlongCases),
                         [](const ::testing::TestParamInfo<OverlongCase>& info) {
                             return std::to_string(info.param.length) + "Characters";
                         });

TEST_F(TextsTest, TheMeasureRadioButtonsGetTheSameWordAndShortcutsFromTheCompanion) {
    OpenTranslated(2);
    EXPECT_EQ("Takt", LastSetText(IDC_START_MEASURE_RADIO));
    EXPECT_EQ("Takt", LastSetText(IDC_STOP_MEASURE_RADIO));
    std::string start = Text(IDC_START_MEASURE_RADIO), stop = Text(IDC_STOP_MEASURE_RADIO);
    EXPECT_EQ("Takt", WithoutShortcut(start));
    EXPECT_EQ("Takt", WithoutShortcut(stop));
    EXPECT_NE(start, stop) << "each has its own shortcut letter";
}

TEST_F(TextsTest, TranslatingTwiceLeavesTheSameTextsAndTheSameScope) {
    OpenTranslated(4);
    ChooseScope(4);
    std::vector<std::string> first;
    for (int id : kTranslatedControls) first.push_back(Text(id));
    std::vector<std::string> firstItems = ScopeItems();
    FireHostEvent(1, 0);
    std::vector<std::string> second;
    for (int id : kTranslatedControls) second.push_back(Text(id));
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstItems, ScopeItems());
    EXPECT_EQ(7u, ScopeItems().size());
    EXPECT_EQ(4, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0));
}

TEST_F(TextsTest, AHostLanguageChangeReTranslatesTheOpenDialog) {
    OpenTranslated(0);
    EXPECT_EQ("Full Score", ScopeItems().at(0));
    EXPECT_EQ("Play", LastSetText(IDC_PLAY_BUTTON));
    Host().userLanguage = 2;
    FireHostEvent(1, 0);
    EXPECT_EQ("Ganze Partitur", ScopeItems().at(0));
    EXPECT_EQ("Wiedergabe", LastSetText(IDC_PLAY_BUTTON));
    EXPECT_EQ("Von", Text(IDC_START_FRAME));
}


// The tables shown in the lists and the staff-system information, entry by entry, as the
// companion hands them out for each user language.
TEST_F(TextsTest, EveryEntryOfTheListAndInformationTablesIsReachable) {
    ASSERT_NE(nullptr, LoadCompanion(VariantFolder("")));
    ASSERT_NE(nullptr, LoadProbe());
    auto handShake = ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep");
    auto table = ProbeFn<const void*(__stdcall*)(int32_t)>("Probe_TextTable");
    auto translate =
        ProbeFn<const char*(__stdcall*)(const void*, int32_t, int32_t, int32_t, int32_t)>("Probe_TranslateFromTable");
    ASSERT_EQ(1, handShake(2, 4));

    const int32_t languages[] = {0, 2, 3, 4, 5, 7, 10, 9, 12};
    const char* expected[5][9] = {
        {"<No Staff Sets>", "<Keine Stimmensatze>", "<Nessun insieme di pentagrammi>",
         "<Pas d'ensemble de port\xE9" "es>", "<No hay sets de Pautas>", "<Inga set med notsystem>",
         "<Bevat geen notenbalkensets>", "<Geen set van balken>", "<Ingen systemutvalg>"},
        {"<No Groups>", "<Keine Gruppen>", "<Nessun gruppo>", "<Pas de groupes>", "<No hay Grupos>", "<Inga grupper>",
         "<Bevat geen groepen>", "<Geen groepen>", "<Ingen grupper>"},
        {"<Error: code = %d>", "<Fehler: Code = %d>", "<Errore: codice=%d>", "<Erreur: code = %d>",
         "<Error: c\xF3" "digo = %d>", "<Fel: kod = %d>", "<Foutmelding: code = %d>", "<Fout: code = %d>",
         "<Feil: kode= %d>"},
        {"(The current page contains staff system %d to %d.\nThe document has %d staff systems.)",
         "(Die aktuelle Seite enthalt Akkolade %d bis %d.\nDas Dokument hat %d Akkoladen.)",
         "(La pagina attuale contiene i sistemi da %d a %d.\nIl documento contiene %d sistemi di pentagrammi in "
         "tutto.)",
         "(La page courante contient les syst\xE8" "mes %d \xE0 %d.\nLe document comporte %d syst\xE8" "mes.)",
         "(Esta p\xE1" "gina contiene desde el sistema %d hasta el %d.\nEl documento tiene %d sistemas.)",
         "(Den nuvarande sidan inneh\xE5" "ller partitursystemen %d till %d.\nDokumentet har %d partitursystem.)",
         "(Deze bladzijde bevat systeem %d tot %d.\nHet document bevat %d systemen.)",
         "(De huidige pagina bevat systeem %d tot en met %d.\nHet document bevat %d systemen.)",
         "(Gjeldende side inneholder notesystem %d til %d.\nDokumentet har %d notesystemer.)"},
        {"(The document has %d staff systems.)", "(Das Dokument hat %d Akkoladen.)",
         "(Il documento contiene %d sistemi di pentagrammi in tutto.)", "(Le document comporte %d syst\xE8" "mes.)",
         "(El documento tiene %d sistemas.)", "(Dokumentet har %d partitursystem.)",
         "(Het document bevat %d systemen.)", "(Het document bevat %d systemen.)",
         "(Dokumentet har %d notesystemer.)"},
    };
    for (int t = 0; t < 5; ++t) {
        for (int l = 0; l < 9; ++l) {
            SCOPED_TRACE(std::to_string(t) + "/" + std::to_string(languages[l]));
            Host().userLanguage = languages[l];
            EXPECT_STREQ(expected[t][l], translate(table(t), 9, 0, 10000, 0));
        }
    }
}

}  // namespace
}  // namespace testbed

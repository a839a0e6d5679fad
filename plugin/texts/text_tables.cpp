// Text tables: every plug-in text in the nine supported host languages.
//
// The source stays pure ASCII; letters outside ASCII are written as
// Windows-1252 byte escapes. Each escape closes its literal so that a
// following letter cannot be read as another hex digit.
#include "texts/text_tables.h"

namespace {

// Host user-language codes, in the order every table lists them. Dutch has
// two codes with their own wording; 10 comes before 9.
enum HostLanguage {
    // A table row is a pair of text and code. English is 0, and that matters when a table is
    // edited: a table given only eight rows still compiles, and its ninth entry is filled with a
    // null text and code 0, so it looks like a second English row. A tenth row is refused by the
    // compiler, because TextTable has a fixed length of nine.
    kLangEnglish   = 0,
    // The codes have gaps (1, 6, 8 and 11 are absent), so a code is no index into a table. German
    // is code 2 but stands in row 1, and French is code 4 but stands in row 3.
    kLangGerman    = 2,
    kLangItalian   = 3,
    kLangFrench    = 4,
    kLangSpanish   = 5,
    kLangSwedish   = 7,
    // Row 6 of each table carries this code and row 7 carries code 9. Exchanging the two compiles
    // without complaint and gives each kind of Dutch the other's wording.
    kLangDutch10   = 10,
    kLangDutch9    = 9,
    kLangNorwegian = 12
};

}  // namespace

// Scope names, one table per PlaybackScope value.
const TextTable FullScoreText = {
    { "Full Score",              kLangEnglish },
    { "Ganze Partitur",          kLangGerman },
    { "Partitura completa",      kLangItalian },
    { "Partition enti\xE8" "re", kLangFrench },
    { "Partitura Completa",      kLangSpanish },
    { "Hela partituret",         kLangSwedish },
    { "Volledige partituur",     kLangDutch10 },
    { "Alle balken",             kLangDutch9 },
    { "Fullt partitur",          kLangNorwegian },
};

// Entry 1 of ScopeNameTable, hence item 1 of the scope combo box. The French row shows why an
// escape closes its literal: the next letter is "e", itself a hex digit, so an unsplit literal
// would be read as the single escape \xE9e, which does not fit a char.
const TextTable StaffSetText = {
    { "Staff Set",                 kLangEnglish },
    { "Stimmensatz",               kLangGerman },
    { "Insieme di pentagrammi",    kLangItalian },
    { "Ensemble de port\xE9" "es", kLangFrench },
    { "Set de Pautas",             kLangSpanish },
    { "Set av notsystem",          kLangSwedish },
    { "Notenbalkenset",            kLangDutch10 },
    { "Set van balken",            kLangDutch9 },
    { "Systemutvalg",              kLangNorwegian },
};

// Entry 2 of ScopeNameTable. Both Dutch rows hold the same words, but each is needed, since the
// text is picked by code and the table must keep its nine entries.
const TextTable SelectedMeasuresText = {
    { "Selected measures",        kLangEnglish },
    { "Markierte Takte",          kLangGerman },
    { "Selezione nel Mass Mover", kLangItalian },
    { "S\xE9" "lection",          kLangFrench },
    { "Compases seleccionados",   kLangSpanish },
    { "Markerade takter",         kLangSwedish },
    { "Geselecteerde maten",      kLangDutch10 },
    { "Geselecteerde maten",      kLangDutch9 },
    { "Valgte takter",            kLangNorwegian },
};

// Entry 3 of ScopeNameTable. In the French row the second literal again begins with the hex digit
// "e", so joining the two halves would change the escape.
const TextTable SingleStaffText = {
    { "Single Staff",           kLangEnglish },
    { "Einzelnes System",       kLangGerman },
    { "Un solo pentagramma",    kLangItalian },
    { "Port\xE9" "e unique",    kLangFrench },
    { "Pauta individual",       kLangSpanish },
    { "Ett notsystem",          kLangSwedish },
    { "Enkelvoudige notenbalk", kLangDutch10 },
    { "Een enkele balk",        kLangDutch9 },
    { "Et notesystem",          kLangNorwegian },
};

// Entry 4 of ScopeNameTable. German and Norwegian share one spelling, as do the two Dutch rows;
// repeated texts do no harm because the rows differ in their codes.
const TextTable GroupText = {
    { "Group",  kLangEnglish },
    { "Gruppe", kLangGerman },
    { "Gruppo", kLangItalian },
    { "Groupe", kLangFrench },
    { "Grupo",  kLangSpanish },
    { "Grupp",  kLangSwedish },
    { "Groep",  kLangDutch10 },
    { "Groep",  kLangDutch9 },
    { "Gruppe", kLangNorwegian },
};

// Entry 5 of ScopeNameTable. The information texts in PageSystemRangeText and
// DocumentSystemCountText speak of the same thing, in German for instance "Akkolade" here and
// "Akkoladen" there, so a changed term has to be carried over to them.
const TextTable StaffSystemText = {
    { "Staff System",   kLangEnglish },
    { "Akkolade",       kLangGerman },
    { "Sistema",        kLangItalian },
    { "Syst\xE8" "me",  kLangFrench },
    { "Sistema",        kLangSpanish },
    { "Partitursystem", kLangSwedish },
    { "Systeem",        kLangDutch10 },
    { "Systeem",        kLangDutch9 },
    { "Notesystem",     kLangNorwegian },
};

// Entry 6 and the last of ScopeNameTable. A further scope needs its own table, a new row at the
// matching place there and a higher kScopeCount; raising the count alone would leave a descriptor
// with a null table and count 0, which FillScopeCombo would still pass on.
const TextTable SpecificStavesText = {
    { "Specific staves",           kLangEnglish },
    { "Bestimmte Systeme",         kLangGerman },
    { "Regione a scelta",          kLangItalian },
    { "Certaines port\xE9" "es",   kLangFrench },
    { "Cualquier pauta(s)",        kLangSpanish },
    { "Valfria notsystem",         kLangSwedish },
    { "Geselecteerde notenbalken", kLangDutch10 },
    { "Willekeurige balken",       kLangDutch9 },
    { "Valgfrie systemer",         kLangNorwegian },
};

// Dialog captions: the two group boxes, their first/last radio buttons and
// the invert button.
const TextTable StartAtText = {
    { "Start at",        kLangEnglish },
    { "Von",             kLangGerman },
    { "Inizia da",       kLangItalian },
    { "Commencer \xE0",  kLangFrench },
    { "Comenzar en",     kLangSpanish },
    { "B\xF6" "rja vid", kLangSwedish },
    { "Van",             kLangDutch10 },
    { "Begin bij",       kLangDutch9 },
    { "Start i",         kLangNorwegian },
};

// Goes to the leftmost radio button through kControlTexts, with the default count of nine. The
// rows carry no shortcut mark, because TranslateDialogTexts has the shortcut letters resolved
// after all the texts are set.
const TextTable LeftmostMeasureText = {
    { "Leftmost measure",                      kLangEnglish },
    { "Takt ganz links",                       kLangGerman },
    { "Battuta pi\xF9" " a sinistra",          kLangItalian },
    { "Mesure la plus \xE0" " gauche",         kLangFrench },
    { "Comp\xE1" "s m\xE1" "s a la izquierda", kLangSpanish },
    { "F\xF6" "rsta synliga takten",           kLangSwedish },
    { "Linker maat",                           kLangDutch10 },
    { "Eerste maat op scherm",                 kLangDutch9 },
    { "F\xF8" "rste synlige takt",             kLangNorwegian },
};

// Caption of the stop frame, which is not among the controls that get shortcut letters. In the
// French row the second escape ends the string, so no further literal has to follow it.
const TextTable StopAtText = {
    { "Stop at",            kLangEnglish },
    { "Bis",                kLangGerman },
    { "Fermati a",          kLangItalian },
    { "Arr\xEA" "ter \xE0", kLangFrench },
    { "Detener en",         kLangSpanish },
    { "Stoppa vid",         kLangSwedish },
    { "Tot",                kLangDutch10 },
    { "Stop bij",           kLangDutch9 },
    { "Stopp i",            kLangNorwegian },
};

// Text of the radio button that belongs to the stop frame. The German row begins in lower case and
// reads on from that frame's caption, "Bis" and then "zum Ende", so the two are best changed
// together. In the French row the letter after the escape is "c", a hex digit, and the split is
// required.
const TextTable EndOfPieceText = {
    { "End of piece",          kLangEnglish },
    { "zum Ende",              kLangGerman },
    { "Fine del brano",        kLangItalian },
    { "Fin de la pi\xE8" "ce", kLangFrench },
    { "Final de la obra",      kLangSpanish },
    { "Slutet av stycket",     kLangSwedish },
    { "Einde",                 kLangDutch10 },
    { "Eind",                  kLangDutch9 },
    { "Slutten av stykket",    kLangNorwegian },
};

// Set last of the texts in kControlTexts, on a button that takes part in the shortcut letters. All
// rows are plain ASCII.
const TextTable InvertText = {
    { "Invert",      kLangEnglish },
    { "Invertieren", kLangGerman },
    { "Inverti",     kLangItalian },
    { "Inverser",    kLangFrench },
    { "Invertir",    kLangSpanish },
    { "Invertera",   kLangSwedish },
    { "Omkeren",     kLangDutch10 },
    { "Omkeren",     kLangDutch9 },
    { "Motsatt",     kLangNorwegian },
};

// The only row of the staff list when the document has nothing to list,
// and the information text shown when the page's system range cannot be had.
const TextTable NoStaffSetsText = {
    { "<No Staff Sets>",                   kLangEnglish },
    { "<Keine Stimmensatze>",              kLangGerman },
    { "<Nessun insieme di pentagrammi>",   kLangItalian },
    { "<Pas d'ensemble de port\xE9" "es>", kLangFrench },
    { "<No hay sets de Pautas>",           kLangSpanish },
    { "<Inga set med notsystem>",          kLangSwedish },
    { "<Bevat geen notenbalkensets>",      kLangDutch10 },
    { "<Geen set van balken>",             kLangDutch9 },
    { "<Ingen systemutvalg>",              kLangNorwegian },
};

// Says that there are no groups, where the table before it says that there are no staff sets. The
// angle brackets are part of each text, so nothing has to be added around it.
const TextTable NoGroupsText = {
    { "<No Groups>",          kLangEnglish },
    { "<Keine Gruppen>",      kLangGerman },
    { "<Nessun gruppo>",      kLangItalian },
    { "<Pas de groupes>",     kLangFrench },
    { "<No hay Grupos>",      kLangSpanish },
    { "<Inga grupper>",       kLangSwedish },
    { "<Bevat geen groepen>", kLangDutch10 },
    { "<Geen groepen>",       kLangDutch9 },
    { "<Ingen grupper>",      kLangNorwegian },
};

// Each row is a format string with exactly one %d for one int. wsprintfA takes its arguments as
// the format asks for them, so a translation with a second placeholder would read an argument that
// was not passed. The Spanish row needs its split, since the "d" after the escape is a hex digit.
const TextTable SystemRangeErrorText = {
    { "<Error: code = %d>",         kLangEnglish },
    { "<Fehler: Code = %d>",        kLangGerman },
    { "<Errore: codice=%d>",        kLangItalian },
    { "<Erreur: code = %d>",        kLangFrench },
    { "<Error: c\xF3" "digo = %d>", kLangSpanish },
    { "<Fel: kod = %d>",            kLangSwedish },
    { "<Foutmelding: code = %d>",   kLangDutch10 },
    { "<Fout: code = %d>",          kLangDutch9 },
    { "<Feil: kode= %d>",           kLangNorwegian },
};

// Information texts: page view (first system, last system, system count)
// and document view (system count).
const TextTable PageSystemRangeText = {
    { "(The current page contains staff system %d to %d.\nThe document has %d staff systems.)",                        kLangEnglish },
    { "(Die aktuelle Seite enthalt Akkolade %d bis %d.\nDas Dokument hat %d Akkoladen.)",                              kLangGerman },
    { "(La pagina attuale contiene i sistemi da %d a %d.\nIl documento contiene %d sistemi di pentagrammi in tutto.)", kLangItalian },
    { "(La page courante contient les syst\xE8" "mes %d \xE0" " %d.\nLe document comporte %d syst\xE8" "mes.)",        kLangFrench },
    { "(Esta p\xE1" "gina contiene desde el sistema %d hasta el %d.\nEl documento tiene %d sistemas.)",                kLangSpanish },
    { "(Den nuvarande sidan inneh\xE5" "ller partitursystemen %d till %d.\nDokumentet har %d partitursystem.)",        kLangSwedish },
    { "(Deze bladzijde bevat systeem %d tot %d.\nHet document bevat %d systemen.)",                                    kLangDutch10 },
    { "(De huidige pagina bevat systeem %d tot en met %d.\nHet document bevat %d systemen.)",                          kLangDutch9 },
    { "(Gjeldende side inneholder notesystem %d til %d.\nDokumentet har %d notesystemer.)",                            kLangNorwegian },
};

// Each row takes one number, the system count, and repeats the second sentence of the same
// language's row in PageSystemRangeText; the two should be edited together. That longer text takes
// three numbers in the order first, last, count. wsprintfA fills placeholders strictly from left
// to right, so a translation there may not reorder them.
const TextTable DocumentSystemCountText = {
    { "(The document has %d staff systems.)",                        kLangEnglish },
    { "(Das Dokument hat %d Akkoladen.)",                            kLangGerman },
    { "(Il documento contiene %d sistemi di pentagrammi in tutto.)", kLangItalian },
    { "(Le document comporte %d syst\xE8" "mes.)",                   kLangFrench },
    { "(El documento tiene %d sistemas.)",                           kLangSpanish },
    { "(Dokumentet har %d partitursystem.)",                         kLangSwedish },
    { "(Het document bevat %d systemen.)",                           kLangDutch10 },
    { "(Het document bevat %d systemen.)",                           kLangDutch9 },
    { "(Dokumentet har %d notesystemer.)",                           kLangNorwegian },
};

// Walked by the dialog to fill the scope combo box; must stay in
// PlaybackScope order.
const ScopeNameDescriptor ScopeNameTable[kScopeCount] = {
    { FullScoreText,        kTextTableEntries },
    { StaffSetText,         kTextTableEntries },
    { SelectedMeasuresText, kTextTableEntries },
    { SingleStaffText,      kTextTableEntries },
    { GroupText,            kTextTableEntries },
    { StaffSystemText,      kTextTableEntries },
    { SpecificStavesText,   kTextTableEntries },
};

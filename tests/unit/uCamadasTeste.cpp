/*
 * Checks that the source tree keeps its layering. A table maps each folder under src to the
 * folders it may include from, and IncludePermitido answers one pair from that table.
 * IncludesDoPrograma scans every .cpp and .h under src and lists each quoted include with the
 * folder of its file and the folder of its target. One test pins the rule on chosen pairs, one
 * runs it over every real include, and one checks that every folder met in the scan has its own
 * entry.
 */
#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// Each folder under src is one layer and includes only the folders below it. This table is
// the one place that says which way each may look; a new folder must be added here.

namespace
{

// Keys are paths relative to src with forward slashes, as section() yields them from the relative
// file path. A folder's own name is never listed, because IncludePermitido allows same-folder
// includes separately. The two platform folders list neither each other nor kit or shell.
const std::map<QString, QStringList> Permitidas{
    {QStringLiteral("base"), {}},
    {QStringLiteral("network"), {QStringLiteral("base")}},
    {QStringLiteral("storage"), {QStringLiteral("base"), QStringLiteral("network")}},
    {QStringLiteral("probes"), {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage")}},
    {QStringLiteral("app"),
     {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage"), QStringLiteral("probes")}},
    {QStringLiteral("platform/linux"),
     {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage"), QStringLiteral("probes"),
      QStringLiteral("app")}},
    {QStringLiteral("platform/windows"),
     {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage"), QStringLiteral("probes"),
      QStringLiteral("app")}},
    {QStringLiteral("kit"), {QStringLiteral("base")}},
    {QStringLiteral("shell"),
     {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage"), QStringLiteral("probes"),
      QStringLiteral("app"), QStringLiteral("kit")}},
    {QStringLiteral("pages"),
     {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage"), QStringLiteral("probes"),
      QStringLiteral("app"), QStringLiteral("kit"), QStringLiteral("shell")}},
    {QStringLiteral("dialogs"),
     {QStringLiteral("base"), QStringLiteral("network"), QStringLiteral("storage"), QStringLiteral("probes"),
      QStringLiteral("app"), QStringLiteral("kit"), QStringLiteral("shell")}},
};

/// Files straight under src (the program's start and its screens) may include everything.
const QString Topo;

/// Whether a file of the folder AOrigem may include a header of the folder ADestino.
bool IncludePermitido(const QString& AOrigem, const QString& ADestino)
{
    // Topo is a default-constructed, empty QString, so it matches the folder computed for a file
    // straight under src. Such files, and any include within one folder, pass without a table
    // lookup. Example: origin "" with target "platform/linux" returns true here.
    if (AOrigem == Topo || AOrigem == ADestino)
        return true;
    // A folder absent from the table, such as "nova", finds end() and is refused for every target
    // except itself.
    const auto regra = Permitidas.find(AOrigem);
    return regra != Permitidas.end() && regra->second.contains(ADestino);
}

// One include found by the scan: the including file relative to src, the folder that file sits in
// (Topo if none), and the folder the named header resolves to.
struct TInclude
{
    QString Arquivo;
    QString Pasta;
    QString Incluida;
};

/// Every #include "..." under src with the folder of its file and of the header it names
/// (a bare name is the file's own folder).
std::vector<TInclude> IncludesDoPrograma()
{
    // Only quoted includes at a line start are captured, with optional spaces around '#', so
    // angle-bracket includes never count. MultilineOption lets ^ match at each line, so one
    // globalMatch over the whole file finds them all. The pattern is static, so it is compiled
    // once.
    static const QRegularExpression Include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    // TALVANE_FONTES must name the source root at build time; a wrong value yields an empty scan,
    // which the size check in NenhumIncludeSobeDeCamada reports.
    const QDir fontes(QStringLiteral(TALVANE_FONTES "/src"));
    std::vector<TInclude> includes;
    QDirIterator arquivos(fontes.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (arquivos.hasNext())
    {
        QFile arquivo(arquivos.next());
        // A file that cannot be opened fails the test, but the scan goes on; readAll then yields
        // nothing for that file.
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << arquivo.fileName().toStdString();
        const QString relativo = fontes.relativeFilePath(arquivo.fileName());
        // section(u'/', 0, -2) drops the last part, so "platform/linux/uX.cpp" gives
        // "platform/linux", while a name with no slash gives Topo.
        const QString pasta = relativo.contains(u'/') ? relativo.section(u'/', 0, -2) : Topo;
        for (const QRegularExpressionMatch& m : Include.globalMatch(QString::fromUtf8(arquivo.readAll())))
        {
            const QString caminho = m.captured(1);
            // An include path with a slash resolves from src, so "network/uComandos.h" gives
            // "network". A bare name such as "uImpressaoQt.h" is taken as the including file's own
            // folder.
            includes.push_back({relativo, pasta, caminho.contains(u'/') ? caminho.section(u'/', 0, -2) : pasta});
        }
    }
    return includes;
}

} // namespace

// Fixed pairs pin the table's direction apart from the real tree, including the empty top folder,
// an unknown folder, and the two platform folders, which may not see each other.
TEST(Camadas, RegraOlhaSoParaBaixo)
{
    const struct
    {
        const char* Origem;
        const char* Destino;
        bool Permitido;
    } casos[] = {
        {"network", "base", true},   {"base", "network", false},   {"network", "storage", false},
        {"probes", "app", false},    {"app", "probes", true},      {"kit", "app", false},
        {"kit", "shell", false},     {"shell", "pages", false},    {"shell", "dialogs", false},
        {"pages", "dialogs", false}, {"dialogs", "shell", true},   {"platform/linux", "kit", false},
        {"platform/linux", "shell", false}, {"", "platform/linux", true}, {"nova", "base", false},
        {"platform/windows", "platform/linux", false}, {"platform/linux", "platform/windows", false},
        {"platform/windows", "app", true},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(IncludePermitido(QString::fromLatin1(caso.Origem), QString::fromLatin1(caso.Destino)), caso.Permitido)
            << caso.Origem << " -> " << caso.Destino;
}

TEST(Camadas, NenhumIncludeSobeDeCamada)
{
    const std::vector<TInclude> includes = IncludesDoPrograma();
    // More than 100 includes shows the scan reached the real tree; an empty list would otherwise
    // let the loop below pass with nothing checked.
    ASSERT_GT(includes.size(), 100u) << "the sources were not found";
    for (const TInclude& include : includes)
        EXPECT_TRUE(IncludePermitido(include.Pasta, include.Incluida))
            << include.Arquivo.toStdString() << " includes from " << include.Incluida.toStdString();
}

TEST(Camadas, TodaPastaTemSuaRegra)
{
    // A folder whose files include only their own headers passes the previous test through the
    // same-folder rule, so the missing entry is caught here by name.
    for (const TInclude& include : IncludesDoPrograma())
        EXPECT_TRUE(include.Pasta == Topo || Permitidas.contains(include.Pasta))
            << include.Pasta.toStdString() << " has no entry in the table";
}

/*
 * Tests CriarAtalho by creating a .lnk in a temporary folder and reading it back through the
 * shell's own IShellLinkW and IPersistFile, so the checks see what Windows itself sees. The
 * fixture opens COM in a single-threaded apartment before each test and closes it after, as
 * CoCreateInstance in LerLink needs. The cases cover the fields written, the replacement of an
 * earlier link of the same name, and the error when the target folder does not exist.
 */
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/uAtalho.h"

namespace
{

/// What a shell link says, read back through the shell's own interface.
struct TLinkLido
{
    bool Lido = false;
    QString Programa;
    QString Pasta;
    QString Descricao;
    QString Icone;
    // It stays -1 when the link is not read, so a passing check for 0 shows that GetIconLocation
    // wrote it.
    int IndiceIcone = -1;
};

// Returns a TLinkLido with Lido false when the shell object cannot be created or the file cannot
// be loaded. Each interface obtained is released before returning.
TLinkLido LerLink(const QString& ACaminho)
{
    TLinkLido lido;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return lido;
    IPersistFile* arquivo = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&arquivo))))
    {
        if (SUCCEEDED(arquivo->Load(QDir::toNativeSeparators(ACaminho).toStdWString().c_str(), STGM_READ)))
        {
            // One buffer serves all four fields: each value is copied into a QString before the
            // next getter writes over it.
            wchar_t texto[MAX_PATH] = {};
            // SLGP_RAWPATH asks for the path as stored, without expanding environment variables,
            // so it can be compared with the program given to CriarAtalho.
            link->GetPath(texto, MAX_PATH, nullptr, SLGP_RAWPATH);
            lido.Programa = QString::fromWCharArray(texto);
            link->GetWorkingDirectory(texto, MAX_PATH);
            lido.Pasta = QString::fromWCharArray(texto);
            link->GetDescription(texto, MAX_PATH);
            lido.Descricao = QString::fromWCharArray(texto);
            link->GetIconLocation(texto, MAX_PATH, &lido.IndiceIcone);
            lido.Icone = QString::fromWCharArray(texto);
            lido.Lido = true;
        }
        arquivo->Release();
    }
    link->Release();
    return lido;
}

class AtalhoWindows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }
};

TEST_F(AtalhoWindows, LinkAbreOProgramaNaPastaDeleComOIconeDele)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The path has spaces and an ampersand, so the test shows that both reach the link unchanged.
    const QString programa = QStringLiteral("C:/Program Files/Talvane & Cia/talvane.exe");
    const TAtalho atalho{QStringLiteral("Talvane"), QStringLiteral("IP, DNS, perfis e diagnóstico"), programa,
                         QStringLiteral("C:/imagem/talvane.png")};

    ASSERT_EQ(CriarAtalho(atalho, pasta.path()), QString());

    const TLinkLido lido = LerLink(QDir(pasta.path()).filePath(QStringLiteral("Talvane.lnk")));
    ASSERT_TRUE(lido.Lido);
    EXPECT_EQ(lido.Programa, QDir::toNativeSeparators(programa));
    // The working folder is expected to be the program's own folder, in native separators, taken
    // from the program path.
    EXPECT_EQ(lido.Pasta, QStringLiteral("C:\\Program Files\\Talvane & Cia"));
    EXPECT_EQ(lido.Descricao, QStringLiteral("IP, DNS, perfis e diagnóstico"));
    // A shell link cannot show a PNG: it shows the program's own icon resource.
    EXPECT_EQ(lido.Icone, QDir::toNativeSeparators(programa));
    // Index 0 is the first icon resource of the program.
    EXPECT_EQ(lido.IndiceIcone, 0);
}

TEST_F(AtalhoWindows, NovoLinkSubstituiOAnterior)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TAtalho atalho{QStringLiteral("Talvane"), QStringLiteral("antigo"), QStringLiteral("C:/velho/talvane.exe"), {}};
    ASSERT_EQ(CriarAtalho(atalho, pasta.path()), QString());
    atalho.Comentario = QStringLiteral("novo");
    atalho.Programa = QStringLiteral("C:/novo/talvane.exe");
    // A second call with the same name must succeed, not fail because the file already exists.
    ASSERT_EQ(CriarAtalho(atalho, pasta.path()), QString());

    // Qt takes a shell link for a symbolic link, one that points nowhere here: it lists it
    // among the system's entries.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("Talvane.lnk")});
    const TLinkLido lido = LerLink(QDir(pasta.path()).filePath(QStringLiteral("Talvane.lnk")));
    EXPECT_EQ(lido.Programa, QStringLiteral("C:\\novo\\talvane.exe"));
    EXPECT_EQ(lido.Descricao, QStringLiteral("novo"));
}

TEST_F(AtalhoWindows, PastaQueNaoExisteDizQual)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ausente = QDir(pasta.path()).filePath(QStringLiteral("Desktop"));
    const QString erro = CriarAtalho({QStringLiteral("Talvane"), {}, QStringLiteral("C:/talvane.exe"), {}}, ausente);
    EXPECT_TRUE(erro.contains(QDir::toNativeSeparators(ausente))) << erro.toStdString();
    // A failed call leaves no link behind.
    EXPECT_FALSE(QFile::exists(QDir(ausente).filePath(QStringLiteral("Talvane.lnk"))));
}

} // namespace

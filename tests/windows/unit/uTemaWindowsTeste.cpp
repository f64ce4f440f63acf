/*
 * Checks the Windows theme source against a test-only registry key. A zero light-theme value means
 * dark, and any other value means light. With no value, the palette callback decides; a null
 * callback means not dark. Each change of the value must be signalled once.
 */
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QEventLoop>
#include <QTimer>

#include "platform/windows/uTemaWindows.h"

namespace
{
// A key of the tests' own, so that the prefix's real setting stays as it is.
const wchar_t* const ChaveTeste = L"Software\\Quimbra\\TalvaneTeste\\Personalize";
constexpr int EsperaAvisoMs = 10000;

class TemaWindows : public ::testing::Test
{
protected:
    // The whole parent tree is deleted, so each test starts with no key, and the teardown leaves
    // none behind.
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quimbra\\TalvaneTeste"); }
    void TearDown() override { SetUp(); }

    static QString Chave() { return QString::fromWCharArray(ChaveTeste); }
    static void Gravar(DWORD AClaro)
    {
        HKEY chave = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ChaveTeste, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &chave, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(chave, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&AClaro), sizeof AClaro);
        ::RegCloseKey(chave);
    }
    // Runs the event loop until the source says it changed, a bounded while at most.
    static int AvisosAte(TFonteTemaWindows& AFonte, DWORD AClaro)
    {
        // The signal is connected before the write, so a fast notification is not missed; a
        // timeout gives 0.
        int avisos = 0;
        QEventLoop laco;
        const auto conexao = QObject::connect(&AFonte, &TFonteTemaWindows::MudouTema, &laco, [&] {
            ++avisos;
            laco.quit();
        });
        Gravar(AClaro);
        QTimer::singleShot(EsperaAvisoMs, &laco, &QEventLoop::quit);
        laco.exec();
        QObject::disconnect(conexao);
        return avisos;
    }
};
} // namespace

TEST_F(TemaWindows, SemOValorAPaletaDecide)
{
    for (const bool paletaEscura : {true, false})
    {
        EXPECT_EQ(TFonteTemaWindows([paletaEscura] { return paletaEscura; }, Chave()).SistemaUsaTemaEscuro(), paletaEscura);
        EXPECT_FALSE(TFonteTemaWindows(nullptr, Chave()).SistemaUsaTemaEscuro());
    }
    // The key without the value.
    Gravar(0);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, ChaveTeste, L"AppsUseLightTheme");
    // The key exists but the value does not, so the palette decides.
    EXPECT_TRUE(TFonteTemaWindows([] { return true; }, Chave()).SistemaUsaTemaEscuro());
}

TEST_F(TemaWindows, ZeroPedeEscuroEOutroValorClaro)
{
    Gravar(0);
    // The registry value overrides a palette that disagrees.
    EXPECT_TRUE(TFonteTemaWindows([] { return false; }, Chave()).SistemaUsaTemaEscuro());
    Gravar(1);
    EXPECT_FALSE(TFonteTemaWindows([] { return true; }, Chave()).SistemaUsaTemaEscuro());
}

TEST_F(TemaWindows, CadaMudancaDoValorAvisaUmaVez)
{
    Gravar(1);
    TFonteTemaWindows fonte([] { return false; }, Chave());
    // The second change must also be signalled, which shows the watch is set again.
    EXPECT_EQ(AvisosAte(fonte, 0), 1);
    EXPECT_TRUE(fonte.SistemaUsaTemaEscuro());
    // The notification is asked for again after each change.
    EXPECT_EQ(AvisosAte(fonte, 1), 1);
    EXPECT_FALSE(fonte.SistemaUsaTemaEscuro());
}

#include "app/uAtalho.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <memory>
#include <string>

#include <QDir>
#include <QFileInfo>

#include "base/uTraducao.h"

// Windows' launcher is a shell link: the shell draws it with the program's own icon (its
// first icon resource), so the image the caller names is not needed here.

namespace
{

/// Releases a COM interface when it goes out of scope.
template <typename T>
struct TLiberarCom
{
    void operator()(T* AInterface) const { AInterface->Release(); }
};
template <typename T>
using TCom = std::unique_ptr<T, TLiberarCom<T>>;

/// COM for the calling thread while the object lives; the program's own start of it, in
/// whatever model, is left as it was.
class TSessaoCom
{
public:
    TSessaoCom()
        : FIniciada(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    {
    }
    ~TSessaoCom()
    {
        if (FIniciada)
            ::CoUninitialize();
    }
    TSessaoCom(const TSessaoCom&) = delete;
    TSessaoCom& operator=(const TSessaoCom&) = delete;

private:
    bool FIniciada;
};

std::wstring Largo(const QString& ATexto)
{
    return QDir::toNativeSeparators(ATexto).toStdWString();
}

bool GravarLink(const TAtalho& AAtalho, const QString& ACaminho)
{
    IShellLinkW* bruto = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&bruto))))
        return false;
    const TCom<IShellLinkW> link(bruto);
    const std::wstring programa = Largo(AAtalho.Programa);
    if (FAILED(link->SetPath(programa.c_str()))
        || FAILED(link->SetWorkingDirectory(Largo(QFileInfo(AAtalho.Programa).absolutePath()).c_str()))
        || FAILED(link->SetDescription(AAtalho.Comentario.trimmed().toStdWString().c_str()))
        || FAILED(link->SetIconLocation(programa.c_str(), 0)))
        return false;
    IPersistFile* arquivoBruto = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&arquivoBruto))))
        return false;
    const TCom<IPersistFile> arquivo(arquivoBruto);
    return SUCCEEDED(arquivo->Save(Largo(ACaminho).c_str(), TRUE));
}

} // namespace

QString CriarAtalho(const TAtalho& AAtalho, const QString& APasta)
{
    if (APasta.isEmpty() || !QFileInfo(APasta).isDir())
        return Preencher(
            Traduzir(QStringLiteral("Não foi possível criar o atalho: a pasta da área de trabalho %s não existe.")),
            {QDir::toNativeSeparators(APasta)});
    const QString caminho = QDir(APasta).filePath(QLatin1String(NomeArquivoAtalho));
    const TSessaoCom com;
    if (!GravarLink(AAtalho, caminho))
        return Preencher(Traduzir(QStringLiteral("Não foi possível gravar o arquivo %s.")),
                         {QDir::toNativeSeparators(caminho)});
    return {};
}

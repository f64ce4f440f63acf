/*
 * Exports a report in two steps. ExportarRelatorio runs a save dialog that offers an HTML filter
 * and a text filter. It passes the chosen path, and whether the text filter was selected, to
 * SalvarRelatorioEscolhido. That function settles the final name, renders the report in the
 * matching format, writes it, shows any write error, and offers to open the file.
 */
#include "pages/uExportar.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "base/uTraducao.h"
#include "kit/uMensagens.h"

bool ExportarRelatorio(QWidget* ADono, const QString& ANomeSugerido, const QString& ATitulo, const QString& AGrafico,
                       const TLinhasRelatorio& ALinhas, const QStringList& AColunas, const TParesRelatorio& APares)
{
    // The filter strings are kept because the chosen filter is later recognised by comparing
    // against them.
    const QString filtroHtml = Traduzir(QStringLiteral("Página HTML")) + QStringLiteral(" (*.html)");
    const QString filtroTexto = Traduzir(QStringLiteral("Texto")) + QStringLiteral(" (*.txt)");
    QFileDialog dialogo(ADono, Traduzir(QStringLiteral("Exportar")));
    dialogo.setObjectName(QStringLiteral("dialogoExportar"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilters({filtroHtml, filtroTexto});
    // HTML is preselected, which matches the initial default suffix.
    dialogo.selectNameFilter(filtroHtml);
    dialogo.setDefaultSuffix(QStringLiteral("html"));
    // A name typed without an extension takes the one of the chosen format.
    QObject::connect(&dialogo, &QFileDialog::filterSelected, &dialogo, [&](const QString& AFiltro) {
        dialogo.setDefaultSuffix(AFiltro == filtroTexto ? QStringLiteral("txt") : QStringLiteral("html"));
    });
    // The dialog opens in the home folder with the suggested name already filled in.
    dialogo.setDirectory(QDir::homePath());
    dialogo.selectFile(ANomeSugerido);
    // The dialog itself asks before overwriting; a folder that does not exist cannot be chosen.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return false;
    return SalvarRelatorioEscolhido(dialogo.selectedFiles().constFirst(), dialogo.selectedNameFilter() == filtroTexto,
                                    ATitulo, AGrafico, ALinhas, AColunas, APares);
}

bool SalvarRelatorioEscolhido(const QString& AEscolhido, bool AFiltroTexto, const QString& ATitulo,
                              const QString& AGrafico, const TLinhasRelatorio& ALinhas, const QStringList& AColunas,
                              const TParesRelatorio& APares)
{
    const QString caminho = NomeDoRelatorio(AEscolhido, AFiltroTexto);
    // The format is decided from the final path, so the file's content always matches its
    // extension. Only the HTML output uses AGrafico.
    const QString documento = RelatorioEmTexto(caminho) ? GerarTexto(ATitulo, APares, AColunas, ALinhas)
                                                        : GerarHtml(ATitulo, APares, AColunas, AGrafico, ALinhas);
    // An empty string means the write succeeded.
    const QString erro = GravarRelatorio(caminho, documento);
    if (!erro.isEmpty())
    {
        TViewMensagens::Erro(erro);
        return false;
    }
    // The result is true whether or not the user chooses to open the file.
    if (TViewMensagens::Pergunta(Traduzir(QStringLiteral("Arquivo salvo. Deseja abrir agora?"))))
        QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    return true;
}

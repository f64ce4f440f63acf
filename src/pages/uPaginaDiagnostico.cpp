#include "pages/uPaginaDiagnostico.h"

#include "base/uTraducao.h"
#include "kit/uUIKit.h"

void TPaginaDiagnostico::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Diagnóstico")),
                   Traduzir(QStringLiteral("Descubra em que ponto a conexão para quando a internet não funciona.")));
    CriarEstadoVazio(conteudo, QString(QChar(0xE9D9)),
                     Traduzir(QStringLiteral("Esta página ainda não está pronta")),
                     Traduzir(QStringLiteral("O conteúdo desta página chega em uma próxima versão. "
                                             "Por enquanto ela não mostra nem altera nada.")));
}

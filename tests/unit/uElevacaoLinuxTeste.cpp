#include <gtest/gtest.h>

#include <string>

#include <QString>

#include "platform/linux/uElevacaoLinux.h"

// What pkexec's own failures mean to the user: a prompt that could not even appear is no
// refusal, and the user is told what is missing.

namespace
{

TEST(ElevacaoLinux, PkexecSemComoPedirDizOQueFalta)
{
    struct TCaso
    {
        const char* Nome;
        int Codigo;
        const char* Saida;
        const char* Inicio;
    };
    const TCaso casos[] = {
        {"sem agente", 127, "Error executing command as another user: No authentication agent found.",
         "Nenhum agente de autenticação"},
        {"sem agente nem terminal", 127,
         "Error creating textual authentication agent: Error opening current controlling terminal for the process "
         "(`/dev/tty'): No such device or address",
         "Nenhum agente de autenticação"},
        {"sem serviço polkit", 127,
         "Error checking for authorization org.freedesktop.policykit.exec: GDBus.Error:org.freedesktop.DBus.Error."
         "ServiceUnknown: The name org.freedesktop.PolicyKit1 was not provided by any .service files",
         "O serviço de permissões do sistema (polkit)"},
        {"sem barramento do sistema", 127,
         "Error checking for authorization org.freedesktop.policykit.exec: Could not connect: No such file or directory",
         "O serviço de permissões do sistema (polkit)"},
        // A real refusal or a dismissed prompt stays a refusal.
        {"negado", 127, "Error executing command as another user: Not authorized", ""},
        {"dispensado", 126, "Error executing command as another user: Request dismissed", ""},
        {"rodou", 0, "", ""},
        {"outro código com as mesmas palavras", 1, "No authentication agent found.", ""},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        const QString falta = SemComoPedirPermissao(caso.Codigo, QString::fromUtf8(caso.Saida));
        // Only a missing agent is one the program can stand in for.
        EXPECT_EQ(SemAgenteDeAutenticacao(caso.Codigo, QString::fromUtf8(caso.Saida)),
                  std::string(caso.Nome).starts_with("sem agente"));
        if (*caso.Inicio == '\0')
            EXPECT_TRUE(falta.isEmpty()) << falta.toStdString();
        else
        {
            EXPECT_TRUE(falta.startsWith(QString::fromUtf8(caso.Inicio))) << falta.toStdString();
            EXPECT_FALSE(falta.contains(QStringLiteral("recus")) || falta.contains(QStringLiteral("concedida")));
        }
    }
}

} // namespace

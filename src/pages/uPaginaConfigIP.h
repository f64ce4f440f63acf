#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QSet>
#include <QString>

#include "app/uValidacaoConfig.h"
#include "shell/uPagina.h"

class QComboBox;
class TUICaixa;
class TUICard;
class TUIBotao;
class TUIEdit;
class TUIOpcao;
class TUIPainel;
class TUIRotulo;
class TUITabela;

/// @brief The delay before the network checks run: restarted on every edit of the address or
/// router, it calls its action once the delay passed without another restart. The page uses
/// a timer; tests drive a fake by hand.
class IEsperaValidacao
{
public:
    virtual ~IEsperaValidacao() = default;
    /// The action to run when the delay has passed (the page's network checks).
    virtual void DefinirAcao(std::function<void()> AAcao) = 0;
    /// Stops, then counts the whole delay again.
    virtual void Reiniciar() = 0;
    virtual void Parar() = 0;
    virtual bool Ativa() const = 0;
};

/// @brief The configure-IP page: how the selected adapter gets its address and DNS servers.
/// The user describes the wanted configuration, sees each field judged while typing (and
/// the address and router checked on the network after a short pause), sees what would
/// change, and hands it to the apply wizard through the context. Nothing changes on the
/// adapter here.
class TPaginaConfigIP : public TPagina
{
    Q_OBJECT

public:
    /// AEspera: the debounce of the network checks; a 700 ms timer when none is given.
    explicit TPaginaConfigIP(TContexto& AContexto, std::unique_ptr<IEsperaValidacao> AEspera = nullptr,
                             QWidget* APai = nullptr);

    void AoMostrar() override;
    void AoMudarAdaptador() override;

protected:
    void Construir() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    // Building.
    void CriarRodape();
    void CriarResumo(QWidget* APai);
    void CriarSecaoModo(QWidget* APai);
    void CriarSecaoEndereco(QWidget* APai);
    void CriarSecaoDns(QWidget* APai);
    TUIRotulo* CriarTituloDaSecao(QWidget* APai, const QString& ATexto);
    void LigarEventos();
    void AjustarLinhaModo();

    // Form and handlers.
    void AtualizarDescricao();
    void PreencherDoAdaptador();
    void AoMudarPrefixo(bool ADoUsuario);
    void AoMudarModo();
    void AoEscolherDns();
    void AtualizarCartoes();
    void AtualizarDnsDetalhes();
    void MedirDns(const QString& AServidor);
    TFormularioIP Formulario() const;
    TConfigIP LerConfig() const;
    void AtualizarResumo();
    bool Manual() const;
    bool DnsPersonalizado() const;

    // Checks while typing.
    void CampoMudou(QObject* ASender);
    void ValidarCampos();
    void ValidarRede();
    void MostrarEstado(TUIRotulo* ALinha, const TVeredito& AVeredito);
    TSituacaoAplicar Situacao() const;
    QString PodeAplicar() const;

    // Buttons.
    void Aplicar();
    void Descartar();
    void UsarGatewayAtual();
    void SugerirIP();

    std::unique_ptr<IEsperaValidacao> FTimerValidacao;

    TUIOpcao* FOpcAuto = nullptr;
    TUIOpcao* FOpcManual = nullptr;
    TUIPainel* FLinhaModo = nullptr;
    TUICard* FCardManual = nullptr;
    TUICard* FCardAuto = nullptr;
    TUIEdit* FEdtIP = nullptr;
    QComboBox* FCbbPrefixo = nullptr;
    TUIBotao* FBtnSugerir = nullptr;
    TUIRotulo* FLblIPStatus = nullptr;
    TUIPainel* FLinhaMascara = nullptr;
    TUIPainel* FCelulaMascara = nullptr;
    TUIEdit* FEdtMascara = nullptr;
    TUIRotulo* FLblMascaraDica = nullptr;
    TUIEdit* FEdtGateway = nullptr;
    TUIRotulo* FLblGatewayStatus = nullptr;
    QComboBox* FCbbDns = nullptr;
    TUIPainel* FPainelDnsDetalhes = nullptr;
    TUIRotulo* FLblDnsPrimario = nullptr;
    TUIRotulo* FLblDnsSecundario = nullptr;
    TUIRotulo* FLblDnsResposta = nullptr;
    TUIPainel* FPainelDnsCustom = nullptr;
    TUIEdit* FEdtDns1 = nullptr;
    TUIEdit* FEdtDns2 = nullptr;
    TUIRotulo* FLblDnsStatus = nullptr;
    TUITabela* FTabelaResumo = nullptr;
    TUICaixa* FChkPerfil = nullptr;
    TUIEdit* FEdtPerfil = nullptr;
    TUIBotao* FBtnAplicar = nullptr;

    bool FCarregando = false;
    bool FEditado = false;
    TEstadoValidacao FEstadoIP = evVazio;
    /// The address's error is the network's: another device answered for it.
    bool FIPEmUso = false;
    TEstadoValidacao FEstadoGateway = evVazio;
    int FVerificacao = 0;
    /// Measured DNS response times by server address (-1: no answer), kept for the page's
    /// lifetime so that a server is measured once.
    QHash<QString, int> FLatencias;
    /// Servers whose measurement is running.
    QSet<QString> FMedindo;
};

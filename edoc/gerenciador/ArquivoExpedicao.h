#pragma once
// The customers' shipping files sent after a load's NF-e are sent or re-mailed: for every
// NF-e of the selection whose customer wants it (korva_fin.cliente.enviar_arquivo_expedicao_email),
// the boxes of its order in the customer's layout, written to the temporary folder and queued
// in korva.notificacao as an attachment to each of the customer's billing addresses.
//
//     edoc::EnvioArquivoExpedicao envio([&](const QString& t, ResultColor c) { log(t, c); });
//     envio.enviarArquivoExpedicao(selecao);   // ID_NOTA_FISCAL of each row
#include "platform/ui/ResultPanel.h"

#include <QString>

#include <functional>

namespace platform::db { class Dataset; }

namespace edoc {

class EnvioArquivoExpedicao {
public:
    using Log = std::function<void(const QString&, platform::ui::ResultColor)>;

    // `pasta`: where the files are written before they are queued (the temporary folder).
    explicit EnvioArquivoExpedicao(Log log, QString pasta = QString());

    // Every row of the selection (by its ID_NOTA_FISCAL): the layout checked (active, of the
    // shipping kind), the file built and queued. A customer's failure is a red line and the
    // next row goes on; nothing raises.
    void enviarArquivoExpedicao(platform::db::Dataset& selecao);

    // One NF-e's file in the layout whose columns `campos` lists (CAMPO, DESCRICAO in ORDEM
    // order), queued to the billing addresses of the entity. Never raises.
    void gerarArquivoExpedicao(platform::db::Dataset& campos, const QString& numeroDocumento, double codigoEmpresa,
                               const QString& nomeDestinatario, double idLayout, double idNotaFiscal, double idEntidadeDest);

    // One queued e-mail with the file attached, from the company's shipping-file text; false
    // (and a red line) when there is no text or the queue refused it.
    bool enviarArquivoExpedicaoEmail(const QString& arquivo, const QString& destinatario, double codigoEmpresa,
                                     const QString& chave, double idNotaFiscal);

    // 1 once a file had data, 0 after any red line of the shipping files.
    int controlaExibicaoMSGExpedicao() const { return m_controlaExibicaoMSG; }
    // The company's shipping-file e-mail text was found by the last queueing.
    bool existeAutoTexto() const { return m_existeAutoTexto; }

private:
    void vermelho(const QString& texto);

    Log m_log;
    QString m_pasta;
    int m_controlaExibicaoMSG = 0;
    bool m_existeAutoTexto = false;
};

} // namespace edoc

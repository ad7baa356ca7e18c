// The voiding of a range of NF-e numbers: the checks of the range, the request to the
// manager with the company's own settings, the reply and the stored record.
#include "edoc/U_Inutilizacao_eDoc.h"

#include "edoc/U_Inutilizacao_CTe.h"

#include "edoc/ManagerAPIWeb.h"
#include "edoc/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;

// Asks the manager to void a range of document numbers and keeps a local list of the ranges
// voided. A click on the bar button asks for confirmation, then inutiliza() checks the typed
// fields, posts the range with the current company's settings, passes the reply through
// validaException() and inserts the record; the grid is then read again from that table. The
// shared flag vNotaServicoEletronica picks both the address posted to and the filter of the list.
// A failed check shows its box and ends through db::abort(), before anything is sent.
struct TF_Inutilizacao_eDoc::Private {
    ui::Edit *edtSerie = nullptr, *edtNumeroInicial = nullptr, *edtNumeroFinal = nullptr, *edtMotivo = nullptr;
    ui::ComboBox* cmbOperacao = nullptr;
    QTableWidget* DBGrid1 = nullptr;

    void atualizaGrid(int servico)
    {
        // With `servico` 0 the list shows each series of the company. Otherwise just the series in
        // SERIE_NFSE is listed, and a company without that parameter gets an empty list, because
        // MAX over no rows is null and the comparison fails. Rows without a protocol stay out in
        // both cases.
        db::Query q(QStringLiteral("SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO, I.DATA_CRIACAO,"
                                   " I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO, I.INDICADOR_OPERACAO FROM KORVA_MAT.INUTILIZACAO_NFE I"
                                   " WHERE I.CODIGO_EMPRESA = :e AND I.NUMERO_PROTOCOLO IS NOT NULL"
                                   "   AND (:NOTA_SERVICO_ELETRONICA = 0 OR I.SERIE = (SELECT MAX(P.SERIE_NFSE) FROM KORVA_VEN.PARAMETROS P"
                                   "                                                  WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA))"
                                   " ORDER BY I.ID_INUTILIZACAO_NFE DESC"));
        q.paramByName(QStringLiteral("e")).setAsFloat(EmpresaAtual().toDouble());
        q.paramByName(QStringLiteral("NOTA_SERVICO_ELETRONICA")).setAsInteger(servico != 0 ? 1 : 0);
        q.open();
        // The old rows go only after the query has opened, so a query that fails leaves the
        // previous list on screen.
        DBGrid1->setRowCount(0);
        for (q.first(); !q.eof(); q.next()) {
            const int l = DBGrid1->rowCount();
            DBGrid1->insertRow(l);
            // The values follow the order of the eight header labels set in the constructor; a
            // column added here needs its label and the column count there.
            const QStringList valores{q.fieldByName(QStringLiteral("SERIE")).asString(),
                                      q.fieldByName(QStringLiteral("NUMERO_INICIAL")).asString(),
                                      q.fieldByName(QStringLiteral("NUMERO_FINAL")).asString(),
                                      q.fieldByName(QStringLiteral("MOTIVO")).asString(),
                                      q.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      q.fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).asString(),
                                      q.fieldByName(QStringLiteral("USUARIO_CRIACAO")).asString(),
                                      q.fieldByName(QStringLiteral("INDICADOR_OPERACAO")).asInteger() == 0 ? QStringLiteral("Entrada")
                                                                                                         : QStringLiteral("Saída")};
            for (int c = 0; c < valores.size(); ++c)
                DBGrid1->setItem(l, c, new QTableWidgetItem(valores.at(c)));
        }
    }
};

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Inutilizacao_eDoc")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Inutilização"));
    resize(640, 420);
    ui::SpeedButton* grava = BotaoBarra(barra(), QStringLiteral("B_Grava"), QStringLiteral("&Inutilizar"),
                                        QStringLiteral("Inutiliza faixa de numeração"));
    AoClicar(grava, this, [this] { B_GravaClick(); });
    auto* corpo = static_cast<QVBoxLayout*>(barra().Cliente->layout());
    auto* campos = new QFormLayout;
    auto edit = [&](const char* nome, const char* rotulo) {
        auto* e = new ui::Edit(barra().Cliente, QString::fromLatin1(nome));
        campos->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    d->edtSerie = edit("edtSerie", "Série");
    d->edtNumeroInicial = edit("edtNumeroInicial", "Faixa Inicial");
    d->edtNumeroFinal = edit("edtNumeroFinal", "Faixa Final");
    d->edtMotivo = edit("edtMotivo", "Motivo");
    d->edtMotivo->setMaxLength(255);
    d->cmbOperacao = new ui::ComboBox(barra().Cliente, QStringLiteral("cmbOperacao"));
    d->cmbOperacao->addItems({QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")});
    // The index of this box is what gets stored as indicador_operacao, and atualizaGrid() reads 0
    // back as "Entrada" and other values as "Saída", so the order of the two items must stay.
    d->cmbOperacao->setCurrentIndex(1);
    campos->addRow(QStringLiteral("Operação"), d->cmbOperacao);
    corpo->addLayout(campos);
    d->DBGrid1 = new QTableWidget(barra().Cliente);
    d->DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    d->DBGrid1->setColumnCount(8);
    d->DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Série"), QStringLiteral("Faixa Inicial"), QStringLiteral("Faixa Final"),
                                           QStringLiteral("Motivo"), QStringLiteral("Data"), QStringLiteral("Protocolo"),
                                           QStringLiteral("Usuário"), QStringLiteral("Operação")});
    d->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->DBGrid1->verticalHeader()->hide();
    corpo->addWidget(d->DBGrid1, 1);
    // The base class prepares the window first; then the list is loaded, so each showing starts
    // with current rows.
    OnShow = [this] {
        TF_Single_Form5::FormShow();
        FormShow();
    };
    finishCreate();
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() = default;

void TF_Inutilizacao_eDoc::FormShow()
{
    d->atualizaGrid(vNotaServicoEletronica);
}

void TF_Inutilizacao_eDoc::validaException(const QString& retorno)
{
    // A refusal word wins over the code: a reply that carries |102| and also "Rejeição" is still
    // raised as an error. A reply with neither is an error too, since success needs |102| to be
    // present.
    const bool rejeitada = retorno.contains(QLatin1String("EXCEPTION")) || retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                           || retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (retorno.contains(QLatin1String("|102|")) && !rejeitada)
        return;
    // Keeps the readable part of the reply by dropping up to two leading comma fields:
    // "EXCEPTION,Tipo,Falha no envio" becomes "Falha no envio", and "EXCEPTION,Falha" becomes
    // "Falha". Later commas in the message survive. A reply with no comma leaves nothing here, so
    // the whole reply is raised.
    QString texto = retorno.section(u',', 1);
    texto = texto.contains(u',') ? texto.section(u',', 1) : texto;
    throw db::Error(texto.trimmed().isEmpty() ? retorno.trimmed() : texto.trimmed());
}

void TF_Inutilizacao_eDoc::B_GravaClick()
{
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    inutiliza();
}

void TF_Inutilizacao_eDoc::inutiliza()
{
    // Each check below relies on db::abort() leaving the method by exception; there is no return
    // after erro().
    auto erro = [](const QString& m) {
        ui::dialogs().error(m);
        db::abort();
    };
    const QString serie = d->edtSerie->text().trimmed(), inicial = d->edtNumeroInicial->text().trimmed(),
                  final_ = d->edtNumeroFinal->text().trimmed(), motivo = d->edtMotivo->text().trimmed();
    if (inicial.isEmpty())
        erro(QStringLiteral("O Campo faixa inicial deve ser preenchido!"));
    if (final_.isEmpty())
        erro(QStringLiteral("O Campo faixa final deve ser preenchido!"));
    if (serie.isEmpty())
        erro(QStringLiteral("O Campo Série deve ser preenchido!"));
    bool okIni = false, okFim = false;
    // The range is compared and sent as numbers, so "007" goes out as 7. Text, zero, negatives and
    // values too large for 64 bits are refused; equal ends are accepted and void a single number.
    const qint64 ini = inicial.toLongLong(&okIni), fim = final_.toLongLong(&okFim);
    if (!okIni || !okFim || ini <= 0 || fim <= 0)
        erro(QStringLiteral("As faixas inicial e final devem ser números inteiros positivos!"));
    if (fim < ini) {
        ui::dialogs().warning(QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"));
        db::abort();
    }
    // The text was trimmed before, so surrounding blanks do not count towards the 15 characters,
    // and exactly 15 pass.
    if (motivo.size() < 15)
        erro(QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"));

    const double empresa = EmpresaAtual().toDouble();
    try {
        const edoc::ParametrosManager p = edoc::LeParametrosManager(empresa);
        // All missing settings are reported together, one per line, before the client is
        // configured or a request is made.
        if (const QStringList faltam = edoc::ConfiguracoesAusentes(p); !faltam.isEmpty())
            throw db::Error(faltam.join(QStringLiteral("\r")));
        edoc::ClienteManager cliente;
        cliente.configura(p, edoc::Autenticacao::Cookie);
        // The year comes from the database clock, not from the workstation's.
        const QString ano = db::mainConnection().scalar(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YYYY') FROM DUAL")).toString();
        const QString resposta = cliente.post(vNotaServicoEletronica != 0 ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza")
                                                                          : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"),
                                              {{QStringLiteral("Grupo"), p.grupo},
                                               {QStringLiteral("CNPJ"), p.cnpj},
                                               {QStringLiteral("Ano"), ano},
                                               {QStringLiteral("Serie"), serie},
                                               {QStringLiteral("NFIni"), QString::number(ini)},
                                               {QStringLiteral("NFFin"), QString::number(fim)},
                                               {QStringLiteral("Justificativa"), motivo}});
        // This must precede the insert: a refused range raises here and leaves no record.
        validaException(resposta);
        // The protocol first, then the authority's words.
        QString texto = resposta.trimmed();
        // Turns the separators into blanks so the first word is the protocol. "135|102|Numeração
        // inutilizada" gives protocol "135" and message "102 Numeração inutilizada"; if the
        // message has a comma, what precedes its first comma is dropped as well.
        texto.replace(u'|', u' ').replace(u';', u' ');
        const QString protocolo = texto.section(u' ', 0, 0);
        QString mensagem = texto.section(u' ', 1);
        if (mensagem.contains(u','))
            mensagem = mensagem.section(u',', 1);
        // The operation is stored here but is not among the fields posted. The values are bound by
        // position, so their order must follow :1 to :8.
        db::mainConnection().execute(
            QStringLiteral("INSERT INTO korva_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial, numero_final,"
                           " motivo, numero_protocolo, indicador_operacao, data_criacao, usuario_criacao)"
                           " VALUES (korva_mat.sq_inutilizacao_nfe.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, SYSDATE, :8)"),
            {empresa, serie, ini, fim, motivo, protocolo, d->cmbOperacao->currentIndex(), UsuarioAtual().trimmed()});
        ui::dialogs().information(mensagem.trimmed());
        // Cleared only after success; after an error the typed values remain for another try. The
        // operation keeps its choice.
        for (ui::Edit* e : {d->edtSerie, d->edtNumeroInicial, d->edtNumeroFinal, d->edtMotivo})
            e->clear();
        d->atualizaGrid(vNotaServicoEletronica);
    } catch (const db::Abort&) {
        // Caught ahead of the general handler so that a silent abort passes on without the error
        // box below.
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + QString::fromUtf8(e.what()));
    }
}

void TF_eDoc::btnInutilizaClick()
{
    // The log is cleared first so it holds just what this request writes.
    limpaLog();
    inutilizarFacade();
}

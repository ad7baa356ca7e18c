// The point-of-sale stand-in of one coupon: the tape and the operations' buttons.
#include "edoc/pdv/U_CupomPDV.h"

#include "edoc/pdv/PontoDeVenda.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <map>

namespace ui = platform::ui;
namespace db = platform::db;
namespace fmt = platform::text;
using platform::ui::ResultColor;

namespace {

// An amount of the tape as the system shows money: "1.850,50".
QString moeda(double v) { return fmt::FormatFloat(QStringLiteral("#,##0.00"), v); }

} // namespace

// State shared by the constructor, the button actions and executa. The two widget pointers stay
// null until the constructor has built the form, so mostraCupom, atualizaSituacao and
// mostraSituacao may run only after that point. Private does not delete the widgets.
struct TF_CupomPDV::Private {
    // Kept as a double, so wherever it is shown it is formatted with 'f' and no decimals: the
    // default format would turn 1234567 into 1.23457e+06.
    double id = 0;
    int empresa = 0;
    double pdv = 0;
    edoc::OperacoesPDV operacoes;
    ui::ResultPanel* mmFita = nullptr;
    ui::Label* lblSituacao = nullptr;   // the coupon's situation as stored, kept current
    // Keyed by the button's object name, such as "btnEnviarNFCe"; executa looks actions up here,
    // so the name is the only link between a button and its operation.
    std::map<QString, std::function<void()>> acoes;

    // Reads one column of this coupon straight from the database on every call, so nothing goes
    // stale after an operation. The column name is pasted into the SQL because a bind variable
    // cannot stand for an identifier; pass only fixed names written in this code. The id is bound
    // as usual.
    QString coluna(const char* c) const
    {
        return db::mainConnection()
            .scalar(QStringLiteral("SELECT %1 FROM korva_pdv.cupom WHERE id_cupom = :1").arg(QLatin1String(c)), {id})
            .toString()
            .trimmed();
    }
    // Read again at each click, so an operation receives the key as the previous one left it.
    QString chave() const { return coluna("chave_acesso"); }
    // Asked for at the moment of sending, so a switch of the stored emission type counts from the
    // next click. For any type other than 9 the result keeps the defaults of TFormaEmissao; code,
    // description and reason are filled in for 9 alone.
    TFormaEmissao forma() const
    {
        // The point of sale's current emission type (1 normal, 9 offline contingency).
        TFormaEmissao f;
        // A point of sale with a null type counts as 1, normal emission.
        const int tipo = db::mainConnection().scalar(QStringLiteral("SELECT NVL(tipo_emissao, 1) FROM korva_pdv.pdv WHERE sequencial_pdv = :1"),
                                                     {pdv}).toInt();
        if (tipo == 9) {
            f.codigo = 9;
            f.descricao = QStringLiteral("OFFLINE");
            f.MotivoContingencia = db::mainConnection()
                                       .scalar(QStringLiteral("SELECT contingencia_motivo FROM korva_pdv.pdv WHERE sequencial_pdv = :1"), {pdv})
                                       .toString();
        }
        return f;
    }

    // The coupon as the point of sale prints it.
    void mostraCupom()
    {
        // The client is an outer join, so a coupon without one still prints, with no name. The
        // point of sale is an inner join: if its row is missing, the coupon is reported as not
        // found.
        db::Query q(QStringLiteral("SELECT C.ID_CUPOM, C.NUMERO_CUPOM, C.SITUACAO, C.CPF, C.CHAVE_ACESSO, C.NUMERO_PROTOCOLO, C.VALOR_TROCO,"
                                   " P.DESCRICAO PDV, CL.RAZAO_SOCIAL FROM korva_pdv.cupom C JOIN korva_pdv.pdv P ON P.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
                                   " LEFT JOIN korva_pdv.cliente CL ON CL.ID_CLIENTE = C.ID_CLIENTE WHERE C.ID_CUPOM = :ID"));
        q.paramByName(QStringLiteral("ID")).setAsFloat(id);
        q.open();
        // Leaves before mostraSituacao, so this call adds no situation line to the tape and does
        // not touch the label.
        if (q.isEmpty()) {
            mmFita->appendLine(QStringLiteral("Cupom %1 não encontrado.").arg(id, 0, 'f', 0), ResultColor::Red, true);
            return;
        }
        // Reads from the current row of q, which has to stay open to the end of the method because
        // the change is taken from it after the items and payments.
        auto f = [&](const char* c) { return q.fieldByName(QString::fromLatin1(c)).asString(); };
        mmFita->appendLine(QStringLiteral("%1 — Cupom nº %2 (id %3)").arg(f("PDV"), f("NUMERO_CUPOM"), f("ID_CUPOM")), ResultColor::Black, true);
        mmFita->appendLine(QStringLiteral("Cliente: %1   CPF/CNPJ: %2").arg(f("RAZAO_SOCIAL"), f("CPF")));
        // Both discounts need their own NVL: in Oracle a null in a sum makes the whole sum null,
        // and one missing discount would wipe out the other.
        db::Query itens(QStringLiteral("SELECT I.SEQUENCIAL_INS, P.DESCRICAO, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_BRUTO,"
                                       " NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0) DESCONTO FROM korva_pdv.cupom_item I"
                                       " JOIN korva_pdv.produto P ON P.ID_PRODUTO = I.ID_PRODUTO WHERE I.ID_CUPOM = :ID ORDER BY I.SEQUENCIAL_INS"));
        itens.paramByName(QStringLiteral("ID")).setAsFloat(id);
        itens.open();
        double total = 0;
        for (itens.first(); !itens.eof(); itens.next()) {
            const double bruto = itens.fieldByName(QStringLiteral("VALOR_BRUTO")).asFloat();
            const double desconto = itens.fieldByName(QStringLiteral("DESCONTO")).asFloat();
            // The total is built from the items, net of discount, and not read from the coupon.
            // Items of 10,00 with 1,50 off and 5,00 with none give 13,50. A coupon without items
            // prints 0,00.
            total += bruto - desconto;
            // The first arg call fills %1 and %2, the second fills %3 to %6, since each call takes
            // the lowest markers left. The amount after "=" is before discount, as in "2,000 x
            // 10,00 = 20,00  (desconto 1,50)"; without a discount the last marker becomes empty
            // text.
            mmFita->appendLine(QStringLiteral("%1  %2  %3 x %4 = %5%6")
                                   .arg(itens.fieldByName(QStringLiteral("SEQUENCIAL_INS")).asString(),
                                        itens.fieldByName(QStringLiteral("DESCRICAO")).asString())
                                   .arg(fmt::FormatFloat(QStringLiteral("#,##0.000"), itens.fieldByName(QStringLiteral("QUANTIDADE")).asFloat()),
                                        moeda(itens.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat()), moeda(bruto),
                                        desconto > 0 ? QStringLiteral("  (desconto %1)").arg(moeda(desconto)) : QString()));
        }
        mmFita->appendLine(QStringLiteral("TOTAL R$ %1").arg(moeda(total)), ResultColor::Black, true);
        db::Query pagos(QStringLiteral("SELECT F.DESCRICAO, R.VALOR FROM korva_pdv.cupom_recebimento R JOIN korva_pdv.forma_pagamento F"
                                       " ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO WHERE R.ID_CUPOM = :ID ORDER BY R.ID_CUPOM_RECEBIMENTO"));
        pagos.paramByName(QStringLiteral("ID")).setAsFloat(id);
        pagos.open();
        for (pagos.first(); !pagos.eof(); pagos.next())
            mmFita->appendLine(QStringLiteral("   %1  R$ %2").arg(pagos.fieldByName(QStringLiteral("DESCRICAO")).asString())
                                   .arg(moeda(pagos.fieldByName(QStringLiteral("VALOR")).asFloat())));
        // The change line appears only for an amount above zero.
        if (q.fieldByName(QStringLiteral("VALOR_TROCO")).asFloat() > 0)
            mmFita->appendLine(QStringLiteral("   Troco  R$ %1").arg(moeda(q.fieldByName(QStringLiteral("VALOR_TROCO")).asFloat())));
        mostraSituacao();
    }
    // The stored situation, key and protocol in the situation line above the tape.
    QString atualizaSituacao()
    {
        // Read once and used for both the code and its description, so the two cannot disagree if
        // the situation changes between queries. The text is also returned, which lets the tape
        // print exactly what the label shows.
        const QString s = coluna("situacao");
        const QString texto = QStringLiteral("Situação: %1   Chave: %2   Protocolo: %3")
                                  .arg(s + QStringLiteral(" - ")
                                           + db::mainConnection().scalar(QStringLiteral("SELECT korva_pdv.descricao_situacao(:1) FROM DUAL"), {s}).toString(),
                                       chave(), coluna("numero_protocolo"));
        lblSituacao->setText(texto);
        return texto;
    }
    // ... and on the tape, at the end of each operation.
    void mostraSituacao() { mmFita->appendLine(atualizaSituacao(), ResultColor::Blue, true); }
};

// Builds the buttons first, then the label and the tape, then reads the coupon and prints it. The
// actions can be registered before the tape exists because they reach it through d only when
// clicked.
TF_CupomPDV::TF_CupomPDV(double idCupom, QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_CupomPDV")), d(std::make_unique<Private>())
{
    d->id = idCupom;
    setCaption(QStringLiteral("Cupom %1").arg(idCupom, 0, 'f', 0));
    resize(900, 640);
    // The cast is unchecked: it relies on the client area of the base form having a vertical
    // layout.
    auto* corpo = static_cast<QVBoxLayout*>(barra().Cliente->layout());
    auto* botoes = new QGridLayout;
    // The operations outlive this constructor: each captures what it uses by value (the
    // user's name is a local here) and reaches the operations and the tape through d.
    const QString usuario = UsuarioAtual();
    // Returns the trimmed text, or an empty string both when the user cancels and when the text is
    // too short, so callers need only test for empty. Spaces at the ends do not count: 14 letters
    // and a space are refused. The warning is shown only if something was confirmed; a cancelled
    // dialog ends quietly.
    auto justificativa = [this](const QString& titulo) {
        const std::optional<QString> t = ui::dialogs().input(titulo, QStringLiteral("Justificativa (mínimo de 15 caracteres):"));
        if (!t || t->trimmed().size() < 15) {
            if (t)
                ui::dialogs().warning(QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!"));
            return QString();
        }
        return t->trimmed();
    };
    // The order here is the order of the buttons on the grid, and each title also yields the
    // button's name and its key in the action map. Titles must therefore still differ once spaces
    // and hyphens are removed.
    const std::pair<const char*, std::function<void()>> acoes[] = {
        {"Enviar NFC-e", [this] { d->operacoes.EnviarNFCe(d->id, d->mmFita, d->forma(), TTipoEnvioNFCe::teNFCE); }},
        {"Enviar NF-e", [this] { d->operacoes.EnviarNFCe(d->id, d->mmFita, d->forma(), TTipoEnvioNFCe::TeNFE); }},
        {"Consultar", [this] { d->operacoes.ConsultarNFCe(d->id, d->chave(), d->mmFita, TTipoEnvioNFCe::teNFCE); }},
        {"Resolver", [this] { d->operacoes.ResolverNFCe(d->id, d->chave(), d->mmFita, TTipoEnvioNFCe::teNFCE); }},
        {"Descartar", [this] { d->operacoes.DescartarNFCe(d->id, d->chave(), d->mmFita, TTipoEnvioNFCe::teNFCE); }},
        {"Reenviar", [this, usuario] { d->operacoes.ReenviarNFCe(d->id, d->mmFita, d->forma(), usuario, TTipoEnvioNFCe::teNFCE, 0); }},
        {"Cancelar", [this, usuario, justificativa] {
             const QString j = justificativa(QStringLiteral("Cancelamento"));
             // An empty justification means cancelled or refused, and the operation is not called.
             if (!j.isEmpty())
                 d->operacoes.CancelarNFCe(d->id, d->chave(), j, d->mmFita, usuario, TTipoEnvioNFCe::teNFCE);
         }},
        {"Inutilizar", [this, justificativa] {
             // One input carries three values: "1:100:105" is series 1, from 100 to 105. A
             // cancelled dialog or a text that does not split into exactly three parts ends the
             // action before a justification is asked for.
             const std::optional<QString> faixa = ui::dialogs().input(QStringLiteral("Inutilização"), QStringLiteral("Série:Inicial:Final"));
             if (!faixa || faixa->split(u':').size() != 3)
                 return;
             const QString j = justificativa(QStringLiteral("Inutilização"));
             if (j.isEmpty())
                 return;
             const QStringList p = faixa->split(u':');
             const TRetornoManager r = d->operacoes.InutilizarNFCe(p[0].trimmed(), p[1].trimmed(), p[2].trimmed(), j, true, TTipoEnvioNFCe::teNFCE);
             d->mmFita->appendLine(QStringLiteral("   ") + r.codigoRetorno + QStringLiteral(" ") + r.descricaoRetorno, ResultColor::Green, true);
         }},
        {"Imprimir", [this] { d->operacoes.ImprimirNFCe(d->chave(), d->mmFita); }},
        {"Visualizar", [this] { d->operacoes.PreviewNFCe(d->chave(), d->mmFita); }},
        {"E-mail", [this] {
             const std::optional<QString> e = ui::dialogs().input(QStringLiteral("E-mail"), QStringLiteral("Destinatários:"));
             if (e)
                 d->operacoes.EnviarEmailNFCe(d->id, *e, d->chave(), d->mmFita, TTipoEnvioNFCe::teNFCE);
         }},
        {"XML", [this] { d->operacoes.RecuperarXMLNFCe(d->chave(), d->mmFita, d->id, TTipoEnvioNFCe::teNFCE); }},
        {"Status NFC-e", [this] { d->operacoes.ConsultarStatusNFCe(d->mmFita); }},
        {"Status NF-e", [this] { d->operacoes.ConsultarStatusNFe(d->mmFita); }},
        {"Contingência", [this, usuario] {
             // The same type, 9, goes to three calls in turn: the update, the log entry for this
             // point of sale and the manager's mode. If one throws, those after it are skipped and
             // nothing here undoes the earlier ones; executa prints the error.
             d->operacoes.AtualizarTipoEmissaoPDVs(QStringLiteral("9"), TTipoConexao::tcDBE, d->empresa,
                                        QStringLiteral("Contingência OFFLINE informada no PDV"), DataHoraServidor());
             d->operacoes.InserirLogTipoEmissao(d->pdv, 9, 0, d->empresa, QStringLiteral("Contingência OFFLINE informada no PDV"), usuario,
                                     QStringLiteral("OFFLINE"), TTipoConexao::tcDBE);
             d->operacoes.SetarModoManagerNFCe(QStringLiteral("9"));
             d->mmFita->appendLine(QStringLiteral("   Pontos de venda em contingência OFFLINE."), ResultColor::Black);
         }},
        {"Normal", [this, usuario] {
             // Mirrors the contingency action with type 1, passing an empty reason and a null date
             // and time in place of the contingency's.
             d->operacoes.AtualizarTipoEmissaoPDVs(QStringLiteral("1"), TTipoConexao::tcDBE, d->empresa, QString(), QDateTime());
             d->operacoes.InserirLogTipoEmissao(d->pdv, 1, 0, d->empresa, QStringLiteral("Emissão normal"), usuario, QString(), TTipoConexao::tcDBE);
             d->operacoes.SetarModoManagerNFCe(QStringLiteral("1"));
             d->mmFita->appendLine(QStringLiteral("   Pontos de venda em emissão normal."), ResultColor::Black);
         }},
        {"Enviar CF-e", [this] {
             // Receives the result because the call requires it; it is not read here.
             TRetornoManager r;
             d->operacoes.EnviarCFeSAT(d->mmFita, d->forma(), r, TTipoEnvioNFCe::TeCFE, d->id);
         }},
        {"Reenviar CF-e", [this, usuario] { d->operacoes.ReenviarCFe(d->mmFita, d->forma(), TTipoEnvioNFCe::TeCFE, usuario, d->id); }},
        {"Cancelar CF-e", [this, usuario, justificativa] {
             const QString j = justificativa(QStringLiteral("Cancelamento"));
             if (!j.isEmpty())
                 d->operacoes.CancelarCFe(d->chave(), j, TTipoEnvioNFCe::TeCFE, usuario, d->mmFita, d->id);
         }},
        // The point of sale's own step: the register of this point of sale is closed now.
        {"Fechar caixa", [this] {
             // The key comes from the sequence and the time from the database server's clock, not
             // from this machine. Each click inserts a new row.
             db::mainConnection().execute(QStringLiteral("INSERT INTO korva_pdv.fechamento (id_fechamento, sequencial_pdv, data_fechamento)"
                                                         " VALUES (korva_pdv.sq_fechamento.NEXTVAL, :1, SYSDATE)"),
                                          {d->pdv});
             d->mmFita->appendLine(QStringLiteral("Caixa fechado."), ResultColor::Black, true);
         }},
    };
    int n = 0;
    for (const auto& [titulo, acao] : acoes) {
        // "Enviar NFC-e" becomes "btnEnviarNFCe"; accents stay. Two equal names would share one
        // map entry, and both buttons would run the later action.
        QString nome = QStringLiteral("btn") + QString::fromUtf8(titulo);
        nome.remove(u' ').remove(u'-');
        auto* b = new ui::SpeedButton(barra().Cliente, nome, QString::fromUtf8(titulo));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(120);
        // Six buttons to a row: the eighth, with n = 7, lands in row 1, column 1, counting from
        // zero.
        botoes->addWidget(b, n / 6, n % 6);
        ++n;
        // The array is local to the constructor, so the map keeps its own copy of the action. The
        // click handler holds just the name and goes through executa, which gives every button the
        // same error handling and closing situation line.
        d->acoes[nome] = acao;
        AoClicar(b, this, [this, nome] { executa(nome); });
    }
    corpo->addLayout(botoes);
    d->lblSituacao = new ui::Label(barra().Cliente, QStringLiteral("lblSituacao"));
    d->lblSituacao->setStyleSheet(QStringLiteral("font-weight: bold; color: #0000c0;"));
    // Lets the user select and copy the key or protocol.
    d->lblSituacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    corpo->addWidget(d->lblSituacao);
    d->mmFita = new ui::ResultPanel(barra().Cliente, QStringLiteral("mmFita"));
    // The stretch of 1 gives the tape the height left over by the buttons and the label.
    corpo->addWidget(d->mmFita, 1);

    // The point of sale's connection is the module's own; the coupon names company and
    // point of sale.
    d->operacoes.conexaoPDV = QStringLiteral("Data_Base");
    // A situation stored in the middle of an operation (the authorisation, before its print)
    // shows at once: a print that fails or takes long leaves no stale situation in view.
    d->operacoes.situacaoGravada = [this](double) { d->atualizaSituacao(); };
    // Company and point of sale must be known before the parameters are set below; the actions and
    // forma use them as well.
    d->empresa = db::mainConnection().scalar(QStringLiteral("SELECT codigo_empresa FROM korva_pdv.cupom WHERE id_cupom = :1"), {idCupom}).toInt();
    d->pdv = db::mainConnection().scalar(QStringLiteral("SELECT sequencial_pdv FROM korva_pdv.cupom WHERE id_cupom = :1"), {idCupom}).toDouble();
    d->mostraCupom();
    // A failure to set the parameters is shown in red on the tape and the form still opens, so the
    // coupon can be read. The queries and mostraCupom above are outside this block, and an error
    // there leaves the constructor.
    try {
        d->operacoes.setarParametrosEDocNFCe(d->empresa, TTipoConexao::tcDBE, d->pdv, TOrigemEnvio_Log::oePDV);
    } catch (const std::exception& e) {
        d->mmFita->appendLine(QString::fromUtf8(e.what()), ResultColor::Red, true);
    }
    finishCreate();
}

// Defined here because the unique_ptr needs the complete Private to destroy it, and that type is
// complete only in this source.
TF_CupomPDV::~TF_CupomPDV() = default;

// Gives out the form's own object, the one the buttons use, so changes made through the reference
// affect them too. It is valid only while the form exists.
edoc::OperacoesPDV& TF_CupomPDV::operacoes()
{
    return d->operacoes;
}

// Runs the action registered under a button's name. An unknown name does nothing and prints
// nothing.
void TF_CupomPDV::executa(const QString& botao)
{
    auto a = d->acoes.find(botao);
    if (a == d->acoes.end())
        return;
    // A silent abort ends the operation without a message. Its handler comes first so that the
    // general one below cannot take it and print it as an error.
    try {
        a->second();
    } catch (const edoc::AbortoSilencioso&) {
    } catch (const std::exception& e) {
        d->mmFita->appendLine(QStringLiteral("   ") + QString::fromUtf8(e.what()), ResultColor::Red, true);
    }
    // Reached after success, a silent abort or a reported error alike, since a failed operation
    // may already have changed the stored situation. It also runs when the user cancelled a
    // dialog.
    d->mostraSituacao();
}

// The payment instructions of the title as the title editor checks them: the defaults of a
// new instruction (what is still to schedule, the supplier's account type) and the rules an
// instruction must meet before it is stored — PIX keys and required fields by paying bank,
// the favoured party's document, the ceiling of the title's net value, the boleto's value,
// Bradesco account digits, the paying bank, same-bank forms and the bar-coded bills.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/text/TaxIds.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;
using platform::db::DatasetState;
using platform::db::Field;

namespace {

// To the cent, halves to the even cent.
double centavos(double v) { return std::nearbyint(v * 100.0) / 100.0; }

QString texto(const Dataset& m, const char* campo) { return m.fieldByName(QString::fromLatin1(campo)).asString().trimmed(); }

[[noreturn]] void recusa(bool erro, const QString& mensagem)
{
    if (erro) ui::dialogs().error(mensagem);
    else ui::dialogs().warning(mensagem);
    db::abort();
}

// The PIX key of payment form 45: a type needs its key, an e-mail an at sign, a CPF/CNPJ
// 11 or 14 characters.
void verificaChaveTipo(const Dataset& m)
{
    if (!texto(m, "TIPO_CHAVE").isEmpty() && texto(m, "CHAVE_PIX").isEmpty())
        recusa(false, QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
}
void verificaChaveFormato(const Dataset& m)
{
    const QString tipo = texto(m, "TIPO_CHAVE");
    const QString chave = texto(m, "CHAVE_PIX");
    if (tipo == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
        recusa(true, QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    if (tipo == QLatin1String("03") && chave.size() != 14 && chave.size() != 11)
        recusa(true, QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
}

// The account type of a new instruction is "1" or "2"; a PIX row keeps it as "01"/"02".
void alargaTipoConta(Dataset& m)
{
    Field& f = m.fieldByName(QStringLiteral("TIPO_CONTA"));
    const QString t = f.asString().trimmed();
    if (t == QLatin1String("1") || t == QLatin1String("2")) f.setAsString(QLatin1Char('0') + t);
}

bool preenchidos(const Dataset& m, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        if (texto(m, c).isEmpty()) return false;
    return true;
}

} // namespace

void TF_Titulo_Pagar_Detalhe::montaModalidadeTitulo()
{
    Q_Total_Modalidade.setSql(QStringLiteral(
        "SELECT NVL((SELECT SUM(M.VALOR) FROM korva_fin.titulo_pagar_modalidade M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        "  AND NOT EXISTS (SELECT 1 FROM korva_fin.item_pagamento_eletronico I"
        "   WHERE I.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')), 0) + 0.0 VALOR_TOTAL,"
        " NVL((SELECT SUM(M.VALOR) FROM korva_fin.titulo_pagar_modalidade M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        "  AND EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P"
        "   WHERE P.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE)), 0) + 0.0 VALOR_MODALIDADE_BAIXADA FROM DUAL"));
    db::Query& m = Modalidades.Q_Titulo_Modalidade;
    auto padroes = m.afterInsert;   // the key, the title and the account-credit defaults
    m.afterInsert = [this, padroes](Dataset& d) {
        if (padroes) padroes(d);
        Q_Titulo_ModalidadeAfterInsert();
    };
    m.beforePost = [this](Dataset&) { Q_Titulo_ModalidadeBeforePost(); };
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert()
{
    if (!MainTable || !MainTable->active()) return;
    Dataset& m = Modalidades.Q_Titulo_Modalidade;
    Q_Total_Modalidade.close();
    Q_Total_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    Q_Total_Modalidade.open();
    const double agendado = Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat()
                          - Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")).asFloat();
    m.fieldByName(QStringLiteral("VALOR")).setAsFloat(MainTable->fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asFloat() - agendado);
    const QString tipo = db::Database::byAlias(QStringLiteral("Data_Base"))
                             ->connection()
                             .scalar(QStringLiteral("SELECT TIPO_CONTA FROM korva_mat.fornecedor WHERE CODIGO_FORNECEDOR = :1"),
                                     {MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value()})
                             .toString()
                             .trimmed();
    m.fieldByName(QStringLiteral("TIPO_CONTA")).setAsString(tipo == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
}

void TF_Titulo_Pagar_Detalhe::validaCnpjCpfFavorecido()
{
    if (LeConfiguracao(QStringLiteral("validar_cnpj_cpf")).toInt() != 1) return;
    const Dataset& m = Modalidades.Q_Titulo_Modalidade;
    const QString nome = texto(m, "RAZAO_SOCIAL_FAVORECIDO");
    QString documento = texto(m, "CNPJ_CPF_FAVORECIDO");
    if (nome.isEmpty() && documento.isEmpty()) return;
    documento.remove(QRegularExpression(QStringLiteral("[./\\-\\s]")));
    if (texto(m, "TIPO_PESSOA_FAVORECIDO") == QLatin1String("J")) {
        if (documento.isEmpty() || !platform::text::isValidCnpj(documento))
            recusa(true, QStringLiteral("CNPJ do Favorecido inválido !"));
    } else if (!platform::text::isValidCpf(documento)) {
        recusa(true, QStringLiteral("CPF do Favorecido inválido !"));
    }
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost()
{
    Dataset& m = Modalidades.Q_Titulo_Modalidade;
    if (!MainTable || !MainTable->active()) return;
    const Dataset& t = *MainTable;
    const auto numero = [&m](const char* c) { return qint64(m.fieldByName(QString::fromLatin1(c)).asFloat()); };
    const qint64 pagador = numero("CODIGO_BANCO_MODALIDADE");
    const qint64 favorecido = numero("CODIGO_BANCO_FORNECEDOR");
    const QString forma = texto(m, "MODALIDADE_PAGAMENTO");
    const int formaNumero = forma.toInt();
    const auto focaNoEditor = [this](const char* nome) {
        if (!F_Titulo_Pagar_Detalhe_Modalidade) return;
        if (auto* w = F_Titulo_Pagar_Detalhe_Modalidade->findComponent<QWidget>(QString::fromLatin1(nome)); w && ui::canFocus(w))
            ui::focusControl(w);
    };
    const auto uma = [formaNumero](std::initializer_list<int> formas) {
        return std::find(formas.begin(), formas.end(), formaNumero) != formas.end();
    };

    // The paying bank's rules.
    switch (pagador) {
    case 237:
        if (formaNumero == 45) {
            verificaChaveTipo(m);
            verificaChaveFormato(m);
            alargaTipoConta(m);
            if (!preenchidos(m, {"TIPO_CHAVE", "CHAVE_PIX", "TIPO_CONTA", "FINALIDADE_DOC"}))
                recusa(false, QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios "
                                             "para a modalidade 45.\r\nFavor Verificar!"));
        } else if (formaNumero == 47) {
            alargaTipoConta(m);
            if (!preenchidos(m, {"PIX_QRCODE", "TIPO_CONTA", "FINALIDADE_DOC"}))
                recusa(false, QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a "
                                             "modalidade 47.\r\nFavor Verificar!"));
        }
        validaCnpjCpfFavorecido();
        break;
    case 399:
        if (texto(m, "FINALIDADE_DOC").toInt() != 22) validaCnpjCpfFavorecido();
        break;
    case 1:
        if (!uma({11, 16, 17, 18, 21, 22, 23, 24})) validaCnpjCpfFavorecido();
        break;
    case 275:
        if (!uma({16, 17, 18, 22, 23, 24, 25, 26, 27})) validaCnpjCpfFavorecido();
        break;
    case 409:
        if (!uma({5, 6, 7})) validaCnpjCpfFavorecido();
        break;
    case 341:
        if (!uma({16, 17, 18, 19, 22, 25, 27, 28})) validaCnpjCpfFavorecido();
        if (formaNumero == 45) {
            verificaChaveTipo(m);
            alargaTipoConta(m);
            verificaChaveFormato(m);
            if (!preenchidos(m, {"TIPO_CHAVE", "CHAVE_PIX", "FINALIDADE_DOC"}))
                recusa(false, QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a "
                                             "modalidade 45.\r\nFavor Verificar!"));
        } else if (formaNumero == 47) {
            alargaTipoConta(m);
            if (!preenchidos(m, {"PIX_QRCODE", "FINALIDADE_DOC"}))
                recusa(false, QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\r\n"
                                             "Favor Verificar!"));
        }
        break;
    default:
        break;
    }

    // The bank-field grid of the modality editor into the row.
    if (F_Titulo_Pagar_Detalhe_Modalidade) F_Titulo_Pagar_Detalhe_Modalidade->SetaValorCampoBoleto(true);

    // The instructions may not schedule more than the title's net value.
    Q_Total_Modalidade.close();
    Q_Total_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    Q_Total_Modalidade.open();
    const Field& valor = m.fieldByName(QStringLiteral("VALOR"));
    double total = Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat()
                 - Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")).asFloat() + valor.asFloat();
    if (m.state() == DatasetState::Edit) total -= valor.oldValue().toDouble();
    if (centavos(t.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asFloat()) < centavos(total)) {
        ui::dialogs().warning(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
        focaNoEditor("DBEdit1");
        db::abort();
    }

    // A boleto's value must be one of the title's.
    const double documento = centavos(m.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat());
    if (favorecido != 33 && documento > 0) {
        bool igual = false;
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO"})
            igual = igual || documento == centavos(t.fieldByName(QString::fromLatin1(c)).asFloat());
        if (!igual) {
            ui::dialogs().warning(QStringLiteral(
                "Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"));
            focaNoEditor("DBComboBox1");
            db::abort();
        }
    }

    // Bradesco: a third party's boleto paid to an account of digits only, whose digits are ours.
    if (favorecido == 237 && forma == QLatin1String("31")) {
        const QString conta = texto(m, "CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            recusa(false, QStringLiteral("Atenção! A Conta Corrente informada(%1) possui caracteres especiais. Verifique o cadastro de "
                                         "Entidades!").arg(conta));
        m.fieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).setAsString(DigitoAgenciaConta(texto(m, "CODIGO_AGENCIA_FORNECEDOR")));
        m.fieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).setAsString(DigitoAgenciaConta(conta));
    }

    if (m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).isNull())
        recusa(true, QStringLiteral("É necessário informar o Banco! "));

    // Forms allowed only between accounts of one bank, or of different banks.
    if (pagador == 399) {
        if (QStringList{"01", "02", "05", "07", "34", "30"}.contains(forma) && favorecido != pagador)
            recusa(false, QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
        if ((forma == QLatin1String("03") || forma == QLatin1String("31")) && favorecido == pagador)
            recusa(false, QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    }
    if (pagador == 409 && QStringList{"02", "03", "04"}.contains(forma) && favorecido != 409)
        recusa(false, QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."));

    // Santander keeps a barcode only for the forms that pay one.
    if (pagador == 33 && !QStringList{"11", "30", "31"}.contains(forma)) m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).clear();

    // Bar-coded bills: the barcode and both dates are required.
    const auto verificaConta = [&m] {
        if (texto(m, "CODIGO_BARRA_BOLETO").isEmpty())
            recusa(true, QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."));
        const auto semData = [&m](const char* c) {
            const Field& f = m.fieldByName(QString::fromLatin1(c));
            return f.isNull() || f.asFloat() == 0;
        };
        if (semData("DATA_VENCIMENTO_BOLETO"))
            recusa(true, QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."));
        if (semData("DATA_PAGAMENTO_BOLETO"))
            recusa(true, QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."));
    };
    const auto bancoDoBoleto = [&m] {
        Field& b = m.fieldByName(QStringLiteral("CODIGO_BANCO"));
        if (b.isNull() || b.asString().trimmed().isEmpty()) b.setValue(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).value());
    };
    const QString leiaute = F_Titulo_Pagar_Detalhe_Modalidade ? F_Titulo_Pagar_Detalhe_Modalidade->leiaute_pagfor : QString();
    if (pagador == 237 && leiaute == QLatin1String("CNAB 240")) {
        bancoDoBoleto();
        if (forma == QLatin1String("11")) verificaConta();
    } else if (pagador == 756) {
        validaCnpjCpfFavorecido();
        bancoDoBoleto();
        if (forma == QLatin1String("11")) verificaConta();
        if (forma != QLatin1String("16"))
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                  "ID_PARAMETRO_PAGAMENTO_INSS"})
                m.fieldByName(QString::fromLatin1(c)).clear();
    }
}

/*
 * Governs the life of one invoice row: its starting values, the checks before a save, the
 * follow-up after it, the check before a delete and the SQL that writes it. VerificaGravacao reads
 * the invoice's category into a shared Gravacao and runs the table of checks in order. A check
 * refuses by showing a message and aborting, which ends the whole save; several others correct
 * fields of the row instead, and later checks depend on those corrections. The row must therefore
 * be verified before MontaUpdNotaEntrada's statements are applied, and DepoisGravacao belongs
 * after them.
 */
#include "incoming_invoice/NotaEntradaRegistro.h"

#include "incoming_invoice/NotaEntradaCabecalho.h"

#include "shell/CamposRegistro.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSql.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"

#include <QSet>

namespace nota_entrada {

using platform::db::Dataset;
using platform::ui::dialogs;
using platform::ui::MsgKind;
using registro::texto;
using registro::numero;
using registro::define;

namespace {


// Fetches a single value on the main connection. The values fill :1, :2 and so on by position, so
// their order must follow the numbering in the SQL text.
QVariant consulta(const QString& sql, const std::vector<QVariant>& valores = {})
{
    return platform::db::mainConnection().scalar(sql, valores);
}

// A dataset without the field yields an invalid QVariant instead of an error, so the checks also
// run on datasets that carry fewer columns.
QVariant campo(Dataset& q, const char* nome)
{
    const platform::db::Field* f = q.findField(QString::fromLatin1(nome));
    return f ? f->value() : QVariant();
}

// Never returns, because abort leaves the save. Callers rely on that: after a refused "next()"
// they read the row with no "else" or "return" in between.
[[noreturn]] void recusa(MsgKind tipo, const QString& mensagem, const QString& titulo = {})
{
    dialogs().message(tipo, mensagem, platform::ui::Buttons::Ok, titulo);
    platform::db::abort();
}

// The two helpers differ only in the kind of message shown; a warning stops the save just as an
// error does.
[[noreturn]] void erro(const QString& mensagem) { recusa(MsgKind::Error, mensagem); }
[[noreturn]] void aviso(const QString& mensagem) { recusa(MsgKind::Warning, mensagem); }

// Must be called before erro or aviso, since those do not come back. Without a visible editor or a
// focus callback it does nothing, which lets the same checks run outside the screen.
void foca(const EstadoGravacao& e, const char* controle)
{
    if (e.editorVisivel && e.foca)
        e.foca(QString::fromLatin1(controle));
}

bool inserindo(Dataset& q) { return q.state() == platform::db::DatasetState::Insert; }

// The status as it was read, before the user or a check changed it. A row being inserted has no
// stored status, so the result is an invalid value that equals none of the status letters.
QVariant situacaoGravada(Dataset& q)
{
    const platform::db::Field* f = q.findField(QStringLiteral("SITUACAO"));
    return f && !inserindo(q) ? f->oldValue() : QVariant();
}

// Check 6: the entity of a code must be active.
void VerificaEntidade(Dataset& q, const char* codigo, const char* nome, const QString& tabela, const QString& chave,
                      const QString& mensagem)
{
    // A zero code or an empty name means the invoice names nobody in this role, and the check
    // passes.
    const double valor = numero(q, codigo);
    if (valor == 0 || texto(q, nome).isEmpty())
        return;
    // The code is first translated to its entity id, because active or inactive is a property of
    // the entity and not of the supplier, client or carrier record.
    const QVariant entidade = BuscaValor(tabela, QStringLiteral("id_entidade"), chave, {}, valor);
    // An entity that cannot be found counts as inactive: the code points at nothing valid.
    if (platform::db::isBlank(entidade) || EntidadeAtiva(entidade.toDouble()) != 1)
        erro(mensagem);
}

} // namespace

// Fills a row that is being inserted. Columns that the list query would join in, such as the
// company's name and the status text, must be set by hand because the new row has not been read
// from the database.
void ValoresNovaNota(Dataset& nota, double empresaLista)
{
    define(nota, "TIPO_FRETE", QStringLiteral("C"));
    // The key is needed before the save: EspecieDuplicada uses it to leave the invoice itself out
    // of its count, and the insert statement writes it as it stands.
    define(nota, "SEQUENCIAL_NOTA_ENTRADA", ProximoSequencial(QStringLiteral("korva_mat.SQ_NOTA_ENTRADA")));
    // The list uses company 0 for "all companies", which an invoice cannot belong to, so the
    // current company takes its place.
    const double empresa = empresaLista > 0 ? empresaLista : EmpresaAtual().toDouble();
    define(nota, "CODIGO_EMPRESA", empresa);
    auto dados = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E"
        "  JOIN KORVA_FIS.PAIS P ON P.CODIGO_PAIS = E.CODIGO_PAIS WHERE E.CODIGO_EMPRESA = :1"));
    dados->bind(0, empresa);
    dados->execute();
    // If the company or its country is not found, these fields simply stay unset and the rest of
    // the defaults are still applied.
    if (dados->next()) {
        define(nota, "RAZAO_SOCIAL_EMPRESA", dados->value(0));
        define(nota, "UF_EMPRESA", dados->value(1));
        define(nota, "CODIGO_PAIS", dados->value(2));
        if (dados->value(2).toInt() == 598)
            define(nota, "SERIE", QStringLiteral("A"));
    }
    dados.reset();
    define(nota, "CONFERIDA", QStringLiteral("N"));
    // The time is set to midnight because later checks compare complete date-times.
    // RecepcaoFisica, for one, would see a difference on the same day if the entry carried an
    // hour.
    define(nota, "DATA_ENTRADA", QDateTime(DataHoraServidor().date(), QTime(0, 0)));
    define(nota, "SENHA", ProximoSequencial(QStringLiteral("korva_mat.SQ_Senha_Nota")));
    // Amounts start at zero and not null, so that sums and comparisons made while editing have a
    // number to work with.
    for (const char* f : {"SUBSTITUICAO_ICMS", "FRETE", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_IPI", "VALOR_SERVICO"})
        define(nota, f, 0);
    // Letter and description are two separate fields and must be changed together; the list query
    // derives the text from the letter only when it reads the row again.
    define(nota, "SITUACAO", QStringLiteral("A"));
    define(nota, "DESCRICAO_SITUACAO", QStringLiteral("ABERTA"));
    // A starting value only. OrigemDaDevolucao sets it to "D" for a new return that the company
    // prints. It also has to be one of the origins SQLNotaEntrada accepts, or the saved invoice
    // would not be listed.
    define(nota, "ORIGEM", QStringLiteral("M"));
    define(nota, "TRANSFERENCIA", 0);
    define(nota, "CODIGO_INDICE", 1);
    define(nota, "IMPORTADA", 0);
    define(nota, "TIPO_DOCUMENTOS_RELACIONADOS", QStringLiteral("NE"));
    for (const char* f : {"RATEIO_MANUAL", "VOUCHER", "VOUCHER_UTILIZADO"})
        define(nota, f, 0);
}

// Collects what identifies an invoice for the origin search: company, number, series and partner,
// plus the number and series it complements.
TRetornoNFOrigem ReferenciaNota(Dataset& q)
{
    TRetornoNFOrigem r;
    r.codigo_empresa = numero(q, "CODIGO_EMPRESA");
    r.sequencial_nota_entrada = numero(q, "SEQUENCIAL_NOTA_ENTRADA");
    r.devolucao = int(numero(q, "DEVOLUCAO"));
    // The partner is the supplier on a normal invoice and the client on a return. BuscaNFOrigem
    // applies the same choice in its query, so the two must agree.
    r.cod_cli_for = r.devolucao == 0 ? numero(q, "CODIGO_FORNECEDOR") : numero(q, "CODIGO_CLIENTE");
    r.Nota_Entrada = numero(q, "NOTA_ENTRADA");
    r.Serie = texto(q, "SERIE");
    r.Nota_Complemento = numero(q, "NOTA_COMPLEMENTO");
    r.Serie_Complemento = texto(q, "SERIE_COMPLEMENTO");
    return r;
}

// Follows the complement reference from invoice to invoice and returns the last one found. If 300
// complements 200 and 200 complements 100, the first pass finds 200, the second finds 100, and the
// third finds nothing, so 100 is returned. When the first pass already finds nothing, the argument
// comes back unchanged.
TRetornoNFOrigem BuscaNFOrigem(const TRetornoNFOrigem& NF)
{
    TRetornoNFOrigem atual = NF;
    QSet<double> visitadas;
    // An invoice without a sequence number yet is not recorded, since zero identifies no stored
    // row.
    if (NF.sequencial_nota_entrada != 0)
        visitadas.insert(NF.sequencial_nota_entrada);
    // Number, series and partner may match more than one row. Only the first is read, and the
    // ordering makes that the lowest sequence number on each run.
    auto q = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE, N.NOTA_COMPLEMENTO,"
        "       N.SERIE_COMPLEMENTO, DECODE(T.DEVOLUCAO, 0, N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) COD_CLI_FOR,"
        "       T.DEVOLUCAO"
        "  FROM KORVA_MAT.NOTA_ENTRADA N"
        "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA T ON T.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE N.CODIGO_EMPRESA = :EMPRESA AND N.NOTA_ENTRADA = :NOTA AND N.SERIE = :SERIE"
        "   AND DECODE(:DEVOLUCAO, 0, N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = :COD_CLI_FOR"
        " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
    // The statement is prepared once and executed again with new values on each pass.
    for (;;) {
        q->bind(QStringLiteral("EMPRESA"), atual.codigo_empresa);
        q->bind(QStringLiteral("NOTA"), atual.Nota_Complemento);
        q->bind(QStringLiteral("SERIE"), atual.Serie_Complemento);
        // Tells the query which code column to compare: 0 selects the supplier, anything else the
        // client. It must come from the same invoice as cod_cli_for, or a client code would be
        // compared with supplier codes.
        q->bind(QStringLiteral("DEVOLUCAO"), atual.devolucao);
        q->bind(QStringLiteral("COD_CLI_FOR"), atual.cod_cli_for);
        q->execute();
        if (!q->next())
            break;
        const double sequencial = q->asDouble(0);
        // A chain of complements that comes back to an invoice already visited has no
        // origin further on: the walk ends at the last new invoice.
        if (visitadas.contains(sequencial))
            break;
        visitadas.insert(sequencial);
        // The whole reference is replaced together, because the next pass binds the company,
        // partner and complement of the invoice just found and not those of the starting one.
        atual.sequencial_nota_entrada = sequencial;
        atual.codigo_empresa = q->asDouble(1);
        atual.Nota_Entrada = q->asDouble(2);
        atual.Serie = q->asString(3);
        atual.Nota_Complemento = q->asDouble(4);
        atual.Serie_Complemento = q->asString(5);
        atual.cod_cli_for = q->asDouble(6);
        atual.devolucao = int(q->asDouble(7));
    }
    return atual;
}

namespace {

// What the checks of one save share: the row, the editor's and the list's state, the
// invoice's category and the issuer's document for the key check.
struct Gravacao {
    // Holds references and not copies: a field written through "q" changes the row about to be
    // saved. The object must not outlive the row and the state passed to VerificaGravacao.
    Gravacao(Dataset& nota, const EstadoGravacao& estado) : q(nota), e(estado) {}
    Dataset& q;
    const EstadoGravacao& e;
    double categoria = 0;
    // When false, the flags below keep their zeros. A zero may then mean "no category" instead of
    // "option off", which is why some checks test this first.
    bool temCategoria = false;
    int devolucao = 0, ativa = 0, permissao = 0, complemento = 0, solicitaRecepcao = 0, exigeOrdemAnimais = 0,
        imprimeDevolucao = 0, recepcaoFisica = 0;
    // Unlike the other options, the stock option is a text flag and is compared with "S".
    QString atualizaEstoque, nomeCategoria;
    // Digits only. DocumentoEmitente fills it and ChaveDeAcesso reads it, so the first must stay
    // ahead of the second in the table.
    QString emitente;
};

// Reads the options from the category table and not from the joined fields of the row, so they
// belong to the category chosen now, even if it was changed during the edit.
void LeCategoriaDaNota(Gravacao& g)
{
    g.categoria = numero(g.q, "SEQUENCIAL_CATEGORIA_ENTRADA");
    auto cat = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT DEVOLUCAO, ATIVA, UTILIZA_PERMISSAO_USUARIO, NOTA_COMPLEMENTO, ATUALIZA_ESTOQUE_ENTRADA,"
        "       SOLICITA_NUMERO_RECEPCAO, EXIGE_ORDEM_COMPRA_ANIMAIS, IMPRIME_NOTA_DEVOLUCAO, NOME_CATEGORIA,"
        "       POSSUI_RECEPCAO_FISICA"
        "  FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"));
    cat->bind(0, g.categoria);
    cat->execute();
    // A missing category is not refused here. The checks that need one return early, and
    // PermissaoDaCategoria refuses the save near the end.
    g.temCategoria = cat->next();
    if (!g.temCategoria)
        return;
    // The positions follow the SELECT list above; a column added in the middle would shift every
    // value after it.
    g.devolucao = int(cat->asDouble(0));
    g.ativa = int(cat->asDouble(1));
    g.permissao = int(cat->asDouble(2));
    g.complemento = int(cat->asDouble(3));
    g.atualizaEstoque = cat->asString(4);
    g.solicitaRecepcao = int(cat->asDouble(5));
    g.exigeOrdemAnimais = int(cat->asDouble(6));
    g.imprimeDevolucao = int(cat->asDouble(7));
    g.nomeCategoria = cat->asString(8);
    g.recepcaoFisica = int(cat->asDouble(9));
}

// Documents of the accounting API are maintained elsewhere.
void ApiContabil(Gravacao& g)
{
    // Stands first in the table, so an imported document is refused before another check asks the
    // user something or changes a field.
    if (!platform::db::isBlank(campo(g.q, "IMPORTACAO_BRIVANTO_API")))
        erro(QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção "
                            "utilizar o cadastro de Manutenção Nota Entrada! "));
}

// The key's status at SEFAZ.
void ChaveNaSefaz(Gravacao& g)
{
    // Only these two answers block the save, and only if the row has a key. An empty answer or
    // another status lets it go on.
    const QString erroSefaz = g.e.ErroChaveAcessoSefaz.trimmed();
    if ((erroSefaz == QLatin1String("CANCELADA") || erroSefaz == QLatin1String("NÃO LOCALIZADA"))
        && !texto(g.q, "CHAVE_ACESSO_NFE").isEmpty())
        erro(QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + texto(g.q, "CHAVE_ACESSO_NFE")
             + QStringLiteral(" pois ela se encontra com a situação ") + g.e.ErroChaveAcessoSefaz
             + QStringLiteral(", na SEFAZ! Por favor,verifique! "));
}

// Series of the rural producer's NF-e.
void SerieProdutorRural(Gravacao& g)
{
    // Applies only with the rural producer setting on and a series typed in.
    if (g.e.vNFE_Produtor_Rural == 1 && !texto(g.q, "SERIE").isEmpty()) {
        bool ok = false;
        const int serie = texto(g.q, "SERIE").toInt(&ok);
        // Both limits are allowed: 920 and 969 pass, while 919, 970 and a series with letters such
        // as "A92" are refused.
        if (!ok || serie < 920 || serie > 969)
            erro(QStringLiteral("Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique "
                                "configuração nos Parametros Comerciais, aba Faturamento!"));
    }
}

// The supplier or client.
void Emitente(Gravacao& g)
{
    // An automatic import has no editor field to read the code from, so this test is left out in
    // that mode.
    if (!g.e.modoImportacaoAutomatica && g.e.codigoEmitente.trimmed().isEmpty())
        erro(QStringLiteral("Informe o ") + g.e.rotuloEmitente
             + QStringLiteral(" para prosseguir com o cadastro da Nota de Entrada"));
}

// The same invoice with a species differing only in letter case.
void EspecieDuplicada(Gravacao& g)
{
    Dataset& q = g.q;
    const bool temFornecedor = numero(q, "CODIGO_FORNECEDOR") != 0;
    // UPPER on the column and toUpper on the value make "Nfe" and "NFE" equal. The last condition
    // leaves out the invoice itself, which would otherwise be found whenever it is saved again.
    QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :1 AND NOTA_ENTRADA = :2"
        " AND SERIE = :3 AND UPPER(ESPECIE) = :4 AND ORIGEM = :5 AND SEQUENCIAL_NOTA_ENTRADA <> :6");
    // The order must follow :1 to :6. The partner is then appended as :7 and the rural property,
    // if there is one, as :8, in the same order as the SQL text grows.
    std::vector<QVariant> v = {numero(q, "CODIGO_EMPRESA"), numero(q, "NOTA_ENTRADA"), texto(q, "SERIE"),
                               texto(q, "ESPECIE").toUpper(), texto(q, "ORIGEM"), numero(q, "SEQUENCIAL_NOTA_ENTRADA")};
    if (temFornecedor) {
        sql += QStringLiteral(" AND CODIGO_FORNECEDOR IS NOT NULL AND CODIGO_FORNECEDOR = :7");
        v.push_back(numero(q, "CODIGO_FORNECEDOR"));
    } else {
        // Requiring an empty supplier keeps an invoice of a supplier from being taken for one of a
        // client that happens to have the same code.
        sql += QStringLiteral(" AND CODIGO_FORNECEDOR IS NULL AND NVL(CODIGO_FORNECEDOR, CODIGO_CLIENTE) = :7");
        v.push_back(numero(q, "CODIGO_CLIENTE"));
    }
    // The same producer may issue from several properties, so the property narrows the comparison
    // when the row has one.
    if (!platform::db::isBlank(campo(q, "ID_PROPRIEDADE_RURAL"))) {
        sql += QStringLiteral(" AND ID_PROPRIEDADE_RURAL = :8");
        v.push_back(numero(q, "ID_PROPRIEDADE_RURAL"));
    }
    // The user may accept the duplicate. Any answer other than Yes ends the save without a second
    // message, and the question is not asked when the count is zero.
    if (consulta(sql, v).toLongLong() > 0
        && dialogs().confirm(QStringLiteral("Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas "
                                            "caracteres em maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente "
                                            "gravar essa Nota Fiscal?"))
               != platform::ui::ModalResult::Yes)
        platform::db::abort();
}

// Inactive entities.
void EntidadesInativas(Gravacao& g)
{
    // Supplier, client, carrier and requester are checked in this order, and the first inactive
    // one ends the save, so one message appears at a time.
    VerificaEntidade(g.q, "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("korva_mat.fornecedor"),
                     QStringLiteral("codigo_fornecedor"),
                     QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    VerificaEntidade(g.q, "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", QStringLiteral("korva_fin.cliente"),
                     QStringLiteral("codigo_cliente"),
                     QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    VerificaEntidade(g.q, "SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL", QStringLiteral("korva_ven.transportadora"),
                     QStringLiteral("sequencial_transportadora"),
                     QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "));
    VerificaEntidade(g.q, "CODIGO_FUNCIONARIO", "NOME", QStringLiteral("korva_rh.funcionario"),
                     QStringLiteral("codigo_funcionario"),
                     QStringLiteral("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

// The document model of an invoice not closed.
void ModeloDocumento(Gravacao& g)
{
    // A closed invoice is exempt, so an old one without a model can still be saved.
    if (!g.e.notaFechada && platform::db::isBlank(campo(g.q, "CODIGO_MODELO_DOCUMENTO"))) {
        foca(g.e, "DBEdtModeloDocumento");
        erro(QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! "));
    }
}

// The category and its supplier.
void CategoriaEFornecedor(Gravacao& g)
{
    if (!g.temCategoria)
        return;
    // A return is addressed to a client, so a supplier is required only for the other categories.
    // The query filters on SITUACAO, which makes an inactive supplier look the same as one that
    // does not exist.
    if (g.devolucao != 1) {
        auto f = platform::db::mainConnection().prepare(QStringLiteral(
            "SELECT FORMA_CALCULO_DIFAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1 AND SITUACAO = 'A'"));
        f->bind(0, numero(g.q, "CODIGO_FORNECEDOR"));
        f->execute();
        if (!f->next()) {
            foca(g.e, "DBEdit1");
            erro(QStringLiteral("Fornecedor inexistente ou inativo!"));
        }
        // The supplier's setting replaces whatever the row had; a blank setting leaves the row's
        // value alone.
        if (!f->asString(0).trimmed().isEmpty())
            define(g.q, "FORMA_CALCULO_DIFAL", f->asString(0));
    }
    // Gives a new invoice the precise reason for the refusal. When an existing one is edited,
    // PermissaoDaCategoria still demands an active category.
    if (inserindo(g.q) && g.ativa == 0)
        erro(QStringLiteral("Categoria informada não está ativa!"));
}

// The issuer's document for the key check.
void DocumentoEmitente(Gravacao& g)
{
    Dataset& q = g.q;
    // With a rural property the issuer is the producer, so the document comes from the property's
    // registration and not from the supplier or client.
    if (!platform::db::isBlank(campo(q, "ID_PROPRIEDADE_RURAL"))) {
        auto p = platform::db::mainConnection().prepare(QStringLiteral(
            "SELECT PR.CNPJ, DECODE(P.POSSUI_CNPJ, 1, P.CNPJ, P.CPF), E.CPF_CNPJ FROM KORVA_PEC.PROPRIEDADE_RURAL PR"
            "  LEFT JOIN KORVA_PEC.PECUARISTA P ON P.CODIGO_PECUARISTA = PR.CODIGO_PECUARISTA"
            "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
            " WHERE PR.ID_PROPRIEDADE_RURAL = :1"));
        p->bind(0, numero(q, "ID_PROPRIEDADE_RURAL"));
        p->execute();
        // The candidates are tried in order: the property's CNPJ, the producer's CNPJ or CPF, then
        // the entity's document. The loop stops at the first that contains digits; if none does,
        // "emitente" stays empty.
        if (p->next())
            for (int i = 0; i < 3 && g.emitente.isEmpty(); ++i)
                g.emitente = SomenteNumeros(p->asString(i));
    } else {
        // A non-zero supplier code decides for the supplier; otherwise the client's document is
        // taken.
        g.emitente =
            SomenteNumeros(numero(q, "CODIGO_FORNECEDOR") != 0 ? texto(q, "CGC_FORNECEDOR") : texto(q, "CGC_CLIENTE"));
    }
}

// The access key of an electronic model.
void ChaveDeAcesso(Gravacao& g)
{
    Dataset& q = g.q;
    const bool eletronico =
        consulta(QStringLiteral("SELECT ELETRONICO FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = :1"),
                 {numero(q, "ID_MODELO_DOCUMENTO_EFD")})
            .toInt() == 1;
    // A key does not belong to a paper model or to an editor where the field is disabled, so a
    // leftover one is removed and the save goes on without the remaining tests.
    if (!eletronico || !g.e.chaveHabilitada) {
        define(q, "CHAVE_ACESSO_NFE", QVariant());
        return;
    }
    const QString chave = texto(q, "CHAVE_ACESSO_NFE");
    if (chave.isEmpty()) {
        foca(g.e, "DBEdtChaveAcesso");
        aviso(QStringLiteral("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"));
    }
    // The whole series must convert: "1" and "001" pass, while "A1" and an empty series are
    // refused.
    bool serieNumerica = false;
    texto(q, "SERIE").toLongLong(&serieNumerica);
    if (!serieNumerica) {
        foca(g.e, "DBEdit3");
        aviso(QStringLiteral("Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"));
    }
    // The issuer's state leads to the SEFAZ body code that ValidaChaveAcesso receives, so both a
    // state that is not registered and one registered without a code stop the save.
    const QString uf = texto(q, "UF_CLIENTE_FORNECEDOR");
    auto est = platform::db::mainConnection().prepare(QStringLiteral("SELECT CODIGO_ORGAO_SEFAZ FROM KORVA_MAT.ESTADO WHERE UF = :1"));
    est->bind(0, uf);
    est->execute();
    if (!est->next())
        aviso(QStringLiteral("Estado (") + uf
              + QStringLiteral(") Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor "
                               "Verifique o Cadastro!"));
    const int orgao = int(est->asDouble(0));
    est.reset();
    if (orgao == 0)
        aviso(QStringLiteral("É Necessário informar o Código do Orgão Sefaz para o Estado ") + uf
              + QStringLiteral(", Esse Código deve ser informado no Cadastro de estado!"));
    // Compares the key with the state code, issuer, issue date, model, series and number of the
    // row. The answer is a message, and an empty one means the key was accepted.
    const QString falha = ValidaChaveAcesso(chave, orgao, g.emitente, campo(q, "DATA_EMISSAO").toDateTime().date(),
                                            texto(q, "CODIGO_MODELO_DOCUMENTO"), texto(q, "SERIE"),
                                            texto(q, "NOTA_ENTRADA"), g.e.cnpjEmpresaLista);
    // With the editor open the user can correct the key, so the save is aborted. Without it the
    // warning is shown and the remaining checks continue.
    if (!falha.isEmpty()) {
        dialogs().warning(falha);
        if (g.e.editorVisivel) {
            foca(g.e, "DBEdtChaveAcesso");
            platform::db::abort();
        }
    }
}

// An invoice cannot complement itself.
void ComplementoDeSiMesma(Gravacao& g)
{
    Dataset& q = g.q;
    // Number and series must both be equal: invoice 150/1 cannot name 150/1, but may name 150/2.
    // Without a complement number the test is skipped.
    if (!platform::db::isBlank(campo(q, "NOTA_COMPLEMENTO")) && numero(q, "NOTA_COMPLEMENTO") == numero(q, "NOTA_ENTRADA")
        && texto(q, "SERIE") == texto(q, "SERIE_COMPLEMENTO"))
        recusa(MsgKind::Warning,
               QStringLiteral("O N° da NF(") + texto(q, "NOTA_ENTRADA") + u'/' + texto(q, "SERIE") + u')'
                   + QStringLiteral(" não pode ser igual ao N° da NF Complementar(") + texto(q, "NOTA_COMPLEMENTO") + u'/'
                   + texto(q, "SERIE_COMPLEMENTO") + u')',
               QStringLiteral(".:: Advertência ::."));
}

// Purchase orders issued after the invoice.
void OrdensEmitidasDepois(Gravacao& g)
{
    // The setting is tested first, so the query does not run when the validation is switched off.
    // An order issued at the same moment as the invoice is accepted, because only a later one
    // counts.
    if (g.e.validarEmissaoCompra
        && consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :1"
                                   " AND DATA_EMISSAO > :2"),
                    {numero(g.q, "SEQUENCIAL_NOTA_ENTRADA"), campo(g.q, "DATA_EMISSAO").toDateTime()})
                   .toLongLong() > 0)
        erro(QStringLiteral("ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"));
}

// The origin of a new return.
void OrigemDaDevolucao(Gravacao& g)
{
    // Must run before BloqueioDaNumeracao, which locks the tables only if the origin is already
    // "D". An existing invoice keeps the origin it was stored with.
    if (inserindo(g.q) && g.devolucao == 1)
        define(g.q, "ORIGEM", g.imprimeDevolucao == 1 ? QStringLiteral("D") : QStringLiteral("M"));
}

// Goods reception.
void RecepcaoDeMercadoria(Gravacao& g)
{
    if (!g.temCategoria)
        return;
    Dataset& q = g.q;
    // Tells whether the row itself is linked to a reception, whereas the query below asks whether
    // one is registered for the invoice number.
    const bool semRecepcao = platform::db::isBlank(campo(q, "ID_RECEPCAO_PRODUTO"));
    if (g.e.vFluxoEntrada == QLatin1String("EN") && g.devolucao != 1) {
        TRetornoNFOrigem nf = ReferenciaNota(q);
        // Goods are received under the original invoice, so a complement is searched by the
        // number, series and partner at the end of its chain.
        if (g.complemento == 1)
            nf = BuscaNFOrigem(nf);
        const bool recepcao =
            consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN.RECEPCAO_PRODUTO R WHERE R.NUMERO_NOTA_ENTRADA = :1"
                                    " AND R.SERIE = :2 AND R.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM"
                                    " KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :3)"),
                     {nf.Nota_Entrada, nf.Serie, nf.cod_cli_for})
                .toLongLong() > 0;
        if (g.atualizaEstoque == QLatin1String("S")) {
            if (recepcao && g.solicitaRecepcao == 1 && semRecepcao)
                erro(QStringLiteral("Não existe recepção para esta nota. É necessário recepcionar a mercadoria."));
        } else if (recepcao) {
            erro(QStringLiteral("A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção "
                                "para esta nota.\rNão é possível gravar a nota."));
        }
    }
    // Stands outside the flow test, so it also holds for returns and for the other values of
    // vFluxoEntrada.
    if (g.solicitaRecepcao == 1 && semRecepcao)
        erro(QStringLiteral("A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta "
                            "nota.\rInforme uma Recepção!"));
}

// Cost object and commitment of the unified chart of accounts.
void PlanoDeContasUnificado(Gravacao& g)
{
    if (g.e.plano_contas_unificado != 1)
        return;
    Dataset& q = g.q;
    const QVariant empenho = campo(q, "CODIGO_EMPENHO");
    const double empresa = numero(q, "CODIGO_EMPRESA");
    const ContaContabil conta = LeContaContabil(empenho, empresa);
    // A cost object is compared with the permitted ones only when the account uses cost objects.
    if (conta.possui_objeto_custo >= 1 && !ObjetoCustoPermitido(empenho, campo(q, "CODIGO_OBJETO_CUSTO"), empresa))
        erro(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    // An account without a cost centre cannot carry a cost object. The value is removed without a
    // message, and its description with it, so the screen does not show a name for an empty code.
    // An unknown account removes nothing.
    if (conta.existe && conta.possui_centro_custo == 0 && !platform::db::isBlank(campo(q, "CODIGO_OBJETO_CUSTO"))) {
        define(q, "CODIGO_OBJETO_CUSTO", QVariant());
        define(q, "DESCRICAO_OBJETO_CUSTO", QVariant());
    }
    if (!platform::db::isBlank(empenho) && !EmpenhoValidoParaEmpresa(empenho, empresa))
        erro(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
                            "necessário configurá-la no cadastro de Plano de Contas! "));
}

// A complement of a return needs its origin.
void OrigemDoComplemento(Gravacao& g)
{
    Dataset& q = g.q;
    // Applies only when the status is "F" both in the row and in the database, that is, when an
    // already closed invoice is saved again. A new invoice has no stored status and skips the
    // query.
    if (g.complemento == 1 && g.devolucao == 1 && texto(q, "SITUACAO") == QLatin1String("F")
        && situacaoGravada(q).toString() == QLatin1String("F")
        && consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = :1 AND SERIE = :2"
                                   " AND NVL(CODIGO_CLIENTE, CODIGO_FORNECEDOR) = :3"),
                    {numero(q, "NOTA_COMPLEMENTO"), texto(q, "SERIE_COMPLEMENTO"), numero(q, "CODIGO_CLIENTE")})
                   .toLongLong() == 0)
        recusa(MsgKind::Warning,
               QStringLiteral("A categoria Informada (") + g.nomeCategoria
                   + QStringLiteral(") é do tipo \"Nota de Complemento\" e necessita da NF de Origem. ") + u'\r'
                   + QStringLiteral("A NF informada (") + texto(q, "NOTA_COMPLEMENTO") + u'-' + texto(q, "SERIE_COMPLEMENTO")
                   + QStringLiteral(") não existe."),
               QStringLiteral(".:: Advertência ::."));
}

// Numbering of the company's own NF-e in production.
void BloqueioDaNumeracao(Gravacao& g)
{
    // The exclusive locks keep other sessions from writing to either table until the transaction
    // ends. They are taken before NumeroDaNotaPropria asks for the number, so no other invoice can
    // be written in between. Code that locks both tables should take them in this same order, or
    // two sessions could wait for each other.
    if (g.e.utiliza_nfe == 1 && g.e.tipo_ambiente == 1 && inserindo(g.q) && texto(g.q, "ORIGEM") == QLatin1String("D")) {
        platform::db::mainConnection().execute(QStringLiteral("LOCK TABLE KORVA_MAT.NOTA_SAIDA IN EXCLUSIVE MODE"));
        platform::db::mainConnection().execute(QStringLiteral("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"));
    }
}

// An invoice whose NF-e was cancelled is cancelled.
void NFeCancelada(Gravacao& g)
{
    // The callback is optional; without it the status stays as it is. The row is written only if
    // it is not cancelled already.
    if (g.e.situacaoNfe && g.e.situacaoNfe(numero(g.q, "SEQUENCIAL_NOTA_ENTRADA")) == QLatin1String("C")
        && texto(g.q, "SITUACAO") != QLatin1String("C"))
        define(g.q, "SITUACAO", QStringLiteral("C"));
}

// The number of an invoice the company prints.
void NumeroDaNotaPropria(Gravacao& g)
{
    if (inserindo(g.q) && g.imprimeDevolucao == 1 && g.e.numeroNFe) {
        // A return takes precedence over the rural producer setting, so a producer's return is
        // numbered as "DS" and not as "NEP".
        const QString tipo = g.devolucao == 1 ? QStringLiteral("DS")
                             : g.e.vNFE_Produtor_Rural == 1 ? QStringLiteral("NEP")
                                                            : QStringLiteral("NE");
        // Replaces the number that was in the row. Checks earlier in the table saw the former
        // number, and those after this one see the new one.
        define(g.q, "NOTA_ENTRADA", g.e.numeroNFe(numero(g.q, "CODIGO_EMPRESA"), tipo));
    }
}

// Animal purchase orders.
void OrdensDeAnimais(Gravacao& g)
{
    // All three conditions are needed: the category demands an order, the list of orders is empty
    // and the validation is switched on.
    if (g.exigeOrdemAnimais == 1 && g.e.ordensCompraAnimaisVazia && g.e.valida_ordem_compra_animais)
        erro(QStringLiteral("A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"));
}

// A negative total.
void TotalNegativo(Gravacao& g)
{
    // A total of exactly zero is accepted.
    if (numero(g.q, "VALOR_TOTAL") < 0)
        aviso(QStringLiteral("O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total "
                             "dos Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota com "
                             "valor Negativo!"));
}

// The letterhead number of companies in Paraguay.
void Timbrado(Gravacao& g)
{
    Dataset& q = g.q;
    if (LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() != 5860 || platform::db::isBlank(campo(q, "NUMERO_TIMBRADO")))
        return;
    // A number belongs to a supplier. The second branch covers an invoice made out to a client: it
    // accepts numbers of a supplier that shares the client's entity. If several rows match, the
    // one with the earliest validity date is used.
    auto t = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT CT.ID_CONTROLE_TIMBRADO, CT.DATA_VALIDADE FROM KORVA_FIS.CONTROLE_TIMBRADO CT"
        " WHERE CT.NUMERO_TIMBRADO = :1"
        "   AND (CT.CODIGO_FORNECEDOR = :2"
        "        OR CT.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
        "                                      JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = F.ID_ENTIDADE"
        "                                     WHERE C.CODIGO_CLIENTE = :3))"
        " ORDER BY CT.DATA_VALIDADE"));
    t->bind(0, texto(q, "NUMERO_TIMBRADO"));
    t->bind(1, numero(q, "CODIGO_FORNECEDOR"));
    t->bind(2, numero(q, "CODIGO_CLIENTE"));
    t->execute();
    if (!t->next())
        erro(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"));
    // The id is what the insert and update statements store; the validity date is not among their
    // columns and only fills the field of the row.
    define(q, "ID_CONTROLE_TIMBRADO", t->value(0));
    define(q, "DATA_VALIDADE", t->value(1));
}

// A contract instalment due before the entry.
void ParcelaDoContrato(Gravacao& g)
{
    Dataset& q = g.q;
    // An instalment due at the same moment as the entry is accepted; only an earlier one is
    // refused. An invoice without a contract or a due date is not tested.
    if (g.e.contrato_despesa == 1 && !platform::db::isBlank(campo(q, "ID_CONTRATO")) && !platform::db::isBlank(campo(q, "VENCIMENTO_PARCELA"))
        && campo(q, "VENCIMENTO_PARCELA").toDateTime() < campo(q, "DATA_ENTRADA").toDateTime())
        erro(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do "
                            "título do contrato!"));
}

// The category is active and open to the user.
void PermissaoDaCategoria(Gravacao& g)
{
    // A category that does not restrict its users is open to everybody. Otherwise the user of the
    // database session must be listed for it, and that query runs only for an active, restricted
    // category.
    const bool permitida =
        g.temCategoria && g.ativa == 1
        && (g.permissao == 0
            || consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO WHERE"
                                       " SEQUENCIAL_CATEGORIA_ENTRADA = :1 AND USERNAME = USER"),
                        {g.categoria})
                       .toLongLong() > 0);
    if (!permitida)
        erro(QStringLiteral("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!"));
}

// Physical reception of an invoice not closed.
void RecepcaoFisica(Gravacao& g)
{
    Dataset& q = g.q;
    if (g.e.notaFechada || g.recepcaoFisica != 1)
        return;
    auto r = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT R.ID_RECEPCAO_PRODUTO, R.DATA_RECEPCAO FROM KORVA_VEN.RECEPCAO_PRODUTO R"
        " WHERE R.NUMERO_NOTA_ENTRADA = :1 AND R.SERIE = :2 AND R.CODIGO_EMPRESA = :3 AND R.TIPO_DOCUMENTO = 'N'"
        // the supplier's entity: the entity whose code is the supplier's code
        "   AND R.ID_ENTIDADE IN (SELECT EN.ID_ENTIDADE FROM KORVA_VEN.ENTIDADE EN WHERE EN.CODIGO_ENTIDADE = :4)"));
    r->bind(0, numero(q, "NOTA_ENTRADA"));
    r->bind(1, texto(q, "SERIE"));
    r->bind(2, numero(q, "CODIGO_EMPRESA"));
    r->bind(3, numero(q, "CODIGO_FORNECEDOR"));
    r->execute();
    // No reception has been registered yet, so there is no date to compare and the invoice may be
    // saved.
    if (!r->next())
        return;
    // The values are copied out because the statement is released before a dialog opens and may
    // stay on the screen for long.
    const QString id = r->asString(0);
    const QDateTime dataRecepcao = r->value(1).toDateTime();
    const QString data = platform::text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataRecepcao);
    r.reset();
    if (dataRecepcao == campo(q, "DATA_ENTRADA").toDateTime())
        return;
    // Goods cannot arrive before their invoice is issued: issued on the 12th and received on the
    // 10th is refused. This comes before the question below, because moving the entry date would
    // not settle it.
    if (campo(q, "DATA_EMISSAO").toDateTime() > dataRecepcao)
        aviso(QStringLiteral("Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão "
                             "da Nota está maior que a Data da Recepção Física das mercadorias! Recepção "
                             "Física no. ")
              + id + QStringLiteral(" feita na data: ") + data + QStringLiteral("! Verifique!"));
    // The user either takes over the reception's date or the save is aborted; keeping a different
    // entry date is not offered.
    if (dialogs().message(MsgKind::Information,
                          QStringLiteral("Atenção! A Data Entrada da Nota está diferente da Data da Recepção "
                                         "Física das mercadorias! Recepção Física no. ")
                              + id + QStringLiteral(" feita na data: ") + data
                              + QStringLiteral("! Deseja atualizar a Data Entrada da Nota? (S/N)"),
                          platform::ui::Buttons::YesNo)
        != platform::ui::ModalResult::Yes)
        platform::db::abort();
    define(q, "DATA_ENTRADA", dataRecepcao);
}

// Freight cities of a transport document not closed.
void MunicipiosDoFrete(Gravacao& g)
{
    Dataset& q = g.q;
    if (g.e.notaFechada)
        return;
    const QString modelo = texto(q, "CODIGO_MODELO_DOCUMENTO");
    // Asked of new invoices and of those stored as "F" that are not closed in the editor. An
    // invoice stored as open can be saved again without the cities.
    if ((modelo == QLatin1String("57") || modelo == QLatin1String("63") || modelo == QLatin1String("67"))
        && (inserindo(q) || situacaoGravada(q).toString() == QLatin1String("F"))) {
        if (platform::db::isBlank(campo(q, "ORIGEM_FRETE")))
            erro(QStringLiteral("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município "
                                "Origem. Por favor, verifique!"));
        if (platform::db::isBlank(campo(q, "DESTINO_FRETE")))
            erro(QStringLiteral("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município "
                                "Destino. Por favor, verifique!"));
    }
}

// Pairs a check with its name, so that the order can be listed without running anything. A new
// check needs the same signature and a place in the table after those whose results it uses.
struct Verificacao {
    const char* nome;
    void (*executa)(Gravacao&);
};

// The checks before a save, in the order they run.
constexpr Verificacao verificacoes[] = {
    {"ApiContabil", ApiContabil},
    {"ChaveNaSefaz", ChaveNaSefaz},
    {"SerieProdutorRural", SerieProdutorRural},
    {"Emitente", Emitente},
    {"EspecieDuplicada", EspecieDuplicada},
    {"EntidadesInativas", EntidadesInativas},
    {"ModeloDocumento", ModeloDocumento},
    {"CategoriaEFornecedor", CategoriaEFornecedor},
    {"DocumentoEmitente", DocumentoEmitente},
    {"ChaveDeAcesso", ChaveDeAcesso},
    {"ComplementoDeSiMesma", ComplementoDeSiMesma},
    {"OrdensEmitidasDepois", OrdensEmitidasDepois},
    {"OrigemDaDevolucao", OrigemDaDevolucao},
    {"RecepcaoDeMercadoria", RecepcaoDeMercadoria},
    {"PlanoDeContasUnificado", PlanoDeContasUnificado},
    {"OrigemDoComplemento", OrigemDoComplemento},
    {"BloqueioDaNumeracao", BloqueioDaNumeracao},
    {"NFeCancelada", NFeCancelada},
    {"NumeroDaNotaPropria", NumeroDaNotaPropria},
    {"OrdensDeAnimais", OrdensDeAnimais},
    {"TotalNegativo", TotalNegativo},
    {"Timbrado", Timbrado},
    {"ParcelaDoContrato", ParcelaDoContrato},
    {"PermissaoDaCategoria", PermissaoDaCategoria},
    {"RecepcaoFisica", RecepcaoFisica},
    {"MunicipiosDoFrete", MunicipiosDoFrete},
};

} // namespace

// Reads the same table that VerificaGravacao runs, so the names cannot fall out of step with the
// real order.
QStringList VerificacoesGravacao()
{
    QStringList nomes;
    for (const Verificacao& v : verificacoes)
        nomes << QString::fromLatin1(v.nome);
    return nomes;
}

// The category is read once, before the loop, because the checks find its options in "g". A
// refusal leaves the loop at that point, and fields already changed by earlier checks are not put
// back here.
void VerificaGravacao(Dataset& q, const EstadoGravacao& e)
{
    Gravacao g(q, e);
    LeCategoriaDaNota(g);
    for (const Verificacao& v : verificacoes)
        v.executa(g);
}

void DepoisGravacao(Dataset& q)
{
    // Relies on the description and not on the letter, because an invoice whose divergence was
    // written off is also described as closed. The occurrence report is updated only if the
    // company does not print the invoice.
    if (texto(q, "DESCRICAO_SITUACAO") == QLatin1String("FECHADA") && numero(q, "IMPRIME_NOTA") == 0
        && !platform::db::isBlank(campo(q, "ID_BOLETIM_OCORRENCIA_DEV")))
        platform::db::mainConnection().execute(QStringLiteral("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SITUACAO = 'I'"
                                         " WHERE ID_BOLETIM_OCORRENCIA_DEV = :1"),
                          {numero(q, "ID_BOLETIM_OCORRENCIA_DEV")});
}

// Belongs before the delete. An invoice with purchase orders linked to it is refused, so the user
// has to remove those first.
void VerificaExclusao(Dataset& q)
{
    if (consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :1"),
                 {numero(q, "SEQUENCIAL_NOTA_ENTRADA")})
            .toLongLong() > 0)
        erro(QStringLiteral("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES "
                            "DE EXCLUIR A NOTA"));
}

// Builds the three statements from one list of shared columns, so a column added there reaches
// both insert and update. What only one of the two writes is kept in the lists further down.
void MontaUpdNotaEntrada(platform::db::UpdateSql& upd)
{
    // Columns written by insert and modify, with the rule of each null or zero.
    struct Coluna { const char* nome; const char* expressao; };
    // A null second member binds the column to a parameter of the same name; otherwise the text
    // given is used. CODIGO_CLIENTE turns 0 into NULL, so code 57 is stored as 57 but 0 as "no
    // client", which the queries that test for NULL rely on.
    static const Coluna comuns[] = {
        {"CODIGO_EMPRESA", nullptr}, {"NOTA_ENTRADA", nullptr}, {"SERIE", nullptr}, {"ESPECIE", nullptr},
        {"DATA_EMISSAO", nullptr}, {"DATA_ENTRADA", nullptr}, {"DESPESAS_ACESSORIAS", "NVL(:DESPESAS_ACESSORIAS, 0)"},
        {"VALOR_TOTAL", nullptr}, {"DESCONTOS", "NVL(:DESCONTOS, 0)"}, {"TOTAL_PRODUTOS", "NVL(:TOTAL_PRODUTOS, 0)"},
        {"NOTA_SAIDA", nullptr}, {"ORIGEM", nullptr}, {"CONFERIDA", "NVL(:CONFERIDA, 'N')"},
        {"VALOR_IPI", "NVL(:VALOR_IPI, 0)"}, {"OBSERVACOES", nullptr}, {"FRETE", "NVL(:FRETE, 0)"}, {"SITUACAO", nullptr},
        {"SEQUENCIAL_CATEGORIA_ENTRADA", nullptr}, {"CODIGO_OBJETO_CUSTO", nullptr}, {"CODIGO_EMPENHO", nullptr},
        {"DOCUMENTO", nullptr}, {"SUBSTITUICAO_ICMS", "NVL(:SUBSTITUICAO_ICMS, 0)"},
        {"CODIGO_CLIENTE", "DECODE(:CODIGO_CLIENTE, 0, NULL, :CODIGO_CLIENTE)"}, {"VALOR_SERVICO", "NVL(:VALOR_SERVICO, 0)"},
        {"NUMERO_COMPLEMENTO", nullptr}, {"CODIGO_INDICE", nullptr}, {"ID_PROPRIEDADE_RURAL", nullptr},
        {"UF_DESTINO", nullptr}, {"NOTA_COMPLEMENTO", nullptr}, {"SERIE_COMPLEMENTO", nullptr},
        {"CODIGO_FUNCIONARIO", nullptr}, {"ID_BOLETIM_OCORRENCIA_DEV", nullptr}, {"PLACA_VEICULO", nullptr},
        {"UF_PLACA", nullptr}, {"TIPO_FRETE", nullptr}, {"ID_RECEPCAO_PRODUTO", nullptr},
        {"ID_MODALIDADE_TRANSPORTE", nullptr}, {"ID_CONTA_CORRENTE_AGENTE", nullptr}, {"PESO_BRUTO", nullptr},
        {"PESO_LIQUIDO", nullptr}, {"ID_ORDEM_COMPRA_ANIMAL", nullptr}, {"VALOR_IMPOSTO_IMPORTACAO", nullptr},
        {"ID_MODELO_DOCUMENTO_EFD", nullptr}, {"ESPECIE_VOLUMES", nullptr}, {"QUANTIDADE_VOLUMES", nullptr},
        {"ID_CONTROLE_TIMBRADO", nullptr}, {"FORMA_PAGAMENTO", nullptr}, {"IMPORTADA", nullptr},
        {"TIPO_DOCUMENTOS_RELACIONADOS", nullptr}, {"RATEIO_MANUAL", nullptr}, {"ID_CONTRATO", nullptr},
        {"SEQUENCIAL_TITULO_PAGAR", nullptr}, {"VENCIMENTO_PARCELA", nullptr}, {"CODIGO_TIPO_LIGACAO", nullptr},
        {"CODIGO_GRUPO_TENSAO", nullptr}, {"ID_CONTA_CORRENTE_ENTIDADE", nullptr}, {"ORIGEM_FRETE", nullptr},
        {"DESTINO_FRETE", nullptr}, {"REGRA_FINANCEIRA_DEVOLUCAO", nullptr}, {"SEQUENCIAL_TRANSPORTADORA", nullptr},
        {"FORMA_CALCULO_DIFAL", nullptr},
    };
    auto valor = [](const Coluna& c) {
        return c.expressao ? QString::fromLatin1(c.expressao) : u':' + QString::fromLatin1(c.nome);
    };

    // Names and values are matched by position, so the two lists must grow together. SENHA and the
    // voucher columns are written here only and do not change on a later update.
    QStringList nomes = {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("CODIGO_FORNECEDOR"),
                         QStringLiteral("SENHA"), QStringLiteral("VOUCHER"), QStringLiteral("VOUCHER_UTILIZADO"),
                         QStringLiteral("CHAVE_ACESSO_NFE")};
    QStringList valores = {QStringLiteral(":SEQUENCIAL_NOTA_ENTRADA"),
                           QStringLiteral("DECODE(:CODIGO_FORNECEDOR, 0, NULL, :CODIGO_FORNECEDOR)"),
                           QStringLiteral("NVL(:SENHA, 0)"), QStringLiteral(":VOUCHER"), QStringLiteral(":VOUCHER_UTILIZADO"),
                           QStringLiteral(":CHAVE_ACESSO_NFE")};
    // The three columns of a written-off divergence appear only in the update, so a new invoice is
    // inserted without them.
    QStringList atribuicoes = {QStringLiteral("CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
                               QStringLiteral("USUARIO_BAIXA_DIVERGENCIA = :USUARIO_BAIXA_DIVERGENCIA"),
                               QStringLiteral("DATA_BAIXA_DIVERGENCIA = :DATA_BAIXA_DIVERGENCIA"),
                               QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN = :JUSTIFICATIVA_BAIXA_DIVERGEN"),
                               // The typed key is kept only for invoices the company does not
                               // print and that were not imported; otherwise the stored key stays.
                               QStringLiteral("CHAVE_ACESSO_NFE = CASE WHEN NVL(:IMPRIME_NOTA, 0) = 0 AND NVL(IMPORTADA, 0) <> 1"
                                              " THEN :CHAVE_ACESSO_NFE ELSE CHAVE_ACESSO_NFE END")};
    // FRETE, for example, adds "FRETE" and "NVL(:FRETE, 0)" to the insert and "FRETE = NVL(:FRETE,
    // 0)" to the update.
    for (const Coluna& c : comuns) {
        nomes << QString::fromLatin1(c.nome);
        valores << valor(c);
        QString v = valor(c);
        // For these two amounts the update stores 0 in place of null, while the insert binds the
        // value as given.
        if (qstrcmp(c.nome, "VALOR_TOTAL") == 0 || qstrcmp(c.nome, "VALOR_IMPOSTO_IMPORTACAO") == 0)
            v = QStringLiteral("NVL(:%1, 0)").arg(QString::fromLatin1(c.nome));
        atribuicoes << QString::fromLatin1(c.nome) + QStringLiteral(" = ") + v;
    }
    upd.insertSQL().setText(QStringLiteral("INSERT INTO KORVA_MAT.NOTA_ENTRADA (") + nomes.join(QStringLiteral(", "))
                            + QStringLiteral(") VALUES (") + valores.join(QStringLiteral(", ")) + u')');
    // The row is found by the key bound under the OLD_ name, which is separate from the value the
    // row holds now; the key itself is not among the columns assigned.
    upd.modifySQL().setText(QStringLiteral("UPDATE KORVA_MAT.NOTA_ENTRADA SET ") + atribuicoes.join(QStringLiteral(", "))
                            + QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
    upd.deleteSQL().setText(
        QStringLiteral("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
}

} // namespace nota_entrada

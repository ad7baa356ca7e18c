/*
 * Turns the settings behind a boleto into one text key, stores that key enciphered while the
 * account is under homologation, and checks later boletos against it once approved.
 * VerificaHomologacaoBoleto drives the check: it empties the divergence table, loads the account's
 * row into the shared HomologacaoAtual, builds the key and then either saves or compares it. The
 * writing functions take account, species and title from that shared record, so they have to run
 * after it is loaded and before it is cleared. Differences go to a database table, which
 * ExisteDivergenciaHomologacao counts and the report class reads back for the preview.
 */
#include "boletos/HomologacaoBoleto.h"

#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

// Shared record of the check in progress. CarregaHomologacao fills it from the row it finds,
// VerificaHomologacaoBoleto adds the title, and GravaChaveHomologacao and GravaDivergencia read it
// for their keys. When a check ends it returns to its defaults, ids at 0 and texts empty.
THomologacaoBoleto HomologacaoAtual;
TF_Rel_DivergenciaHomologacao* F_Rel_DivergenciaHomologacao = nullptr;

namespace {

// One position of the key: where its value is read and the label under which a change is reported.
// For Observacao and Posto the coluna is ignored, because those values come straight from
// FonteHomologacao.
struct Posicao {
    enum Fonte { Titulo, Financeiro, Vendas, Observacao, Posto, Agencia } fonte;
    const char* coluna;   // column, or the part (1..6) of the agency data
    // Holds accented text, so it is read with fromUtf8, while the plain ASCII coluna goes through
    // fromLatin1.
    const char* rotulo;
};

// The order and number of these rows are the layout of the stored key. A key carries values
// without names and is compared by index, so inserting, removing or moving a row sets approved
// values against the wrong settings or changes the count. Version 1 of the key means exactly this
// table.
const Posicao kPosicoes[] = {
    {Posicao::Titulo, "NUMERO_DOCUMENTO_BOLETO", "Número Documento"},
    {Posicao::Titulo, "IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento"},
    {Posicao::Titulo, "COMPLEMENTO_CEDENTE", "Complemento Cedente"},
    {Posicao::Vendas, "VALOR_MINIMO_BOLETO", "Valor Mínimo Boleto"},
    {Posicao::Titulo, "NAO_EMITE_BOLETO_FATURAMENTO", "Não Imprimir/Enviar Boleto no Faturamento"},
    {Posicao::Vendas, "TAXA_ADICIONAL", "Taxa Adicional"},
    {Posicao::Titulo, "PERCENTUAL_MORA_DIARIA", "Mora Diária"},
    {Posicao::Titulo, "LOCAL_PAGAMENTO", "Local Pagamento"},
    {Posicao::Titulo, "CARTEIRA", "Carteira"},
    {Posicao::Titulo, "CARTEIRA_IMPRESSAO", "Carteira Boleto"},
    {Posicao::Titulo, "ESPECIE_BOLETO", "Espécie Boleto"},
    {Posicao::Titulo, "NOME_CEDENTE", "Nome Cedente"},
    {Posicao::Titulo, "IMPRIME_ENDERECO_CEDENTE", "Imprime Endereço Cedente"},
    {Posicao::Titulo, "ENDERECO_CEDENTE", "Endereço Cedente"},
    {Posicao::Titulo, "IMPRIME_SACADOR_AVALISTA", "Imprime Sacador Avalista"},
    {Posicao::Titulo, "USO_BANCO_COBRANCA", "Uso Banco"},
    {Posicao::Titulo, "IMPRIME_DIGITO_VERIFICADOR", "Imprime Dígito Verificador"},
    {Posicao::Titulo, "NOSSO_NUMERO_REGRA_PADRAO", "Seguir Regra Padrão para o Nosso Número"},
    {Posicao::Titulo, "ACEITE_COBRANCA", "Aceite"},
    {Posicao::Titulo, "CODIGO_CEDENTE_FORMATADO", "Código Cedente Formatado"},
    {Posicao::Titulo, "CODIGO_CEDENTE", "Código Cedente"},
    {Posicao::Titulo, "DIGITO_CEDENTE", "Dígito Cedente"},
    {Posicao::Titulo, "CODIGO_EMPRESA_BANCO", "Código Empresa Banco"},
    {Posicao::Titulo, "IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa"},
    {Posicao::Titulo, "SEQ_CONTA_CORRENTE_DEFAULT", "Sequencial Conta Corrente Default"},
    {Posicao::Titulo, "CONTA_CORRENTE_DEFAULT", "Conta Corrente Default"},
    {Posicao::Titulo, "DIGITO_CONTA_CORRENTE_DEFAULT", "Dígito Conta Corrente Default"},
    {Posicao::Titulo, "TIPO_CONTA", "Tipo Conta"},
    {Posicao::Titulo, "MULTA", "Multa"},
    {Posicao::Titulo, "TIPO_IDENTIFICADOR_BOLETO", "Tipo Identificador Boleto"},
    {Posicao::Titulo, "COBRANCA_REGISTRADA", "Cobrança Registrada"},
    {Posicao::Titulo, "TIPO_COBRANCA_CARTEIRA", "Tipo Cobrança"},
    {Posicao::Titulo, "CIP", "CIP"},
    {Posicao::Titulo, "BOLETO_RESPONSABILIDADE", "Responsabilidade Boleto"},
    {Posicao::Titulo, "DIAS_PROTESTO", "Dias Protesto"},
    {Posicao::Titulo, "CODIGO_CONVENIO_PAGAMENTO", "Convênio Pagamento"},
    {Posicao::Titulo, "LINHA_DIGITAVEL_RECIB_PAGADOR", "Imprime Linha Digitável no Recibo do Pagador"},
    {Posicao::Titulo, "OPERACAO_DAYCOVAL", "Operação DAYCOVAL"},
    {Posicao::Titulo, "CODIGO_CEDENTE_DAYCOVAL", "Código Cedente DAYCOVAL"},
    {Posicao::Titulo, "DIGITO_CEDENTE_DAYCOVAL", "Dígito Cedente DAYCOVAL"},
    {Posicao::Titulo, "NOME_BENEFICIARIO", "Nome Beneficiário"},
    {Posicao::Financeiro, "IMPRIME_COMPROVANTE_ENTREGA", "Imprime Comprovante Entrega"},
    {Posicao::Observacao, "", "Observação"},
    {Posicao::Posto, "", "Posto Agência"},
    {Posicao::Titulo, "SEQ_CONTA_CORRESPONDENTE", "Conta Correspondente"},
    {Posicao::Titulo, "BANCO_CORRESPONDENTE", "Banco Correspondente"},
    {Posicao::Agencia, "1", "Agencia Default"},
    {Posicao::Agencia, "2", "Dígito Agência Default"},
    {Posicao::Agencia, "3", "Agência Correspondente"},
    {Posicao::Agencia, "4", "Dígito Agência Correspondente"},
    {Posicao::Agencia, "5", "Conta Correspondente"},
    {Posicao::Agencia, "6", "Dígito Conta Correspondente"},
    {Posicao::Vendas, "DESCONTO_ABATIMENTO_BOLETO", "Desconto Abatimento Boleto"},
    {Posicao::Titulo, "NOSSO_NUMERO_INI", "Início Faixa"},
    {Posicao::Titulo, "NOSSO_NUMERO_FIM", "Fim Faixa"},
    {Posicao::Titulo, "PREFIXO_BOLETO", "Prefixo/Código Convenio"},
    {Posicao::Titulo, "QUANTIDADE_RESTA_MSG", "Quantidade para Aviso"},
    {Posicao::Titulo, "FLAG_MENSAGEM", "Exibir Aviso de Término da Faixa"},
};

// Reads one column of the current row as text. A missing dataset, an empty one or an absent column
// gives an empty string instead of an error, so the position stays in the key and those after it
// keep their index.
QString texto(platform::db::Dataset* d, const char* coluna)
{
    if (!d || !d->active() || d->isEmpty())
        return {};
    platform::db::Field* f = d->findField(QString::fromLatin1(coluna));
    return f ? f->asString() : QString();
}

} // namespace

// Derived from kPosicoes, so label i always belongs to value i of the key. The list is built on
// the first call and the same object is returned afterwards, which makes the returned reference
// valid for the rest of the run.
const QStringList& RotulosChaveHomologacao()
{
    static const QStringList rotulos = [] {
        QStringList r;
        for (const Posicao& p : kPosicoes)
            r << QString::fromUtf8(p.rotulo);
        return r;
    }();
    return rotulos;
}

// Builds the plain, not yet enciphered key by walking kPosicoes and adding exactly one item per
// row, even when the value is empty. With 58 rows the result holds 58 values and 57 separators of
// its own.
QString MontaChaveHomologacao(const FonteHomologacao& f)
{
    QStringList partes;
    const QStringList agencia = f.DadosAgenciaBoleto.split(QLatin1Char('|'));
    for (const Posicao& p : kPosicoes) {
        switch (p.fonte) {
        case Posicao::Titulo: partes << texto(f.Titulo, p.coluna); break;
        case Posicao::Financeiro: partes << texto(f.ParametrosFinanceiro, p.coluna); break;
        case Posicao::Vendas: partes << texto(f.Parametros, p.coluna); break;
        case Posicao::Observacao: partes << f.ObservacaoBoleto; break;
        case Posicao::Posto: partes << f.PostoAgencia; break;
        case Posicao::Agencia: {
            // The table numbers the agency parts from 1 and the list starts at 0, so part "3"
            // reads agencia[2]. If the source text holds only two parts, parts 3 to 6 become empty
            // positions instead of reading past the end.
            const int i = QString::fromLatin1(p.coluna).toInt() - 1;
            partes << (i < agencia.size() ? agencia[i] : QString());
            break;
        }
        }
    }
    return partes.join(QLatin1Char('|'));
}

void LimpaHomologacao()
{
    HomologacaoAtual = THomologacaoBoleto{};
}

// The delete has no WHERE, so the rows of every account go. This is what lets the report and
// ExisteDivergenciaHomologacao read the table without a filter and still see just the last check.
void ApagaDivergencias()
{
    platform::db::Query q;
    q.sql().add(QStringLiteral("DELETE FROM korva_fin.divergencia_homologacao_boleto"));
    q.execSQL();
}

// Loads the row for this pair of account and species. With no row it returns false and leaves
// HomologacaoAtual as it was, so a caller that needs a blank record clears it first. The title is
// not part of the row and is set by the caller.
bool CarregaHomologacao(double Conta, double Especie)
{
    platform::db::Query q;
    q.sql().add(QStringLiteral(
        "SELECT id_homologacao_boleto, homologado, chave_boleto, TO_CHAR(data_chave_boleto, 'DD/MM/YYYY HH24:MI:SS') data_chave,"
        "       usuario_chave_boleto, versao_chave_boleto, sequencial_conta_corrente, id_especie_cobranca"
        "  FROM korva_fin.homologacao_boleto"
        " WHERE sequencial_conta_corrente = :conta AND id_especie_cobranca = :especie"));
    q.paramByName(QStringLiteral("conta")).setAsFloat(Conta);
    q.paramByName(QStringLiteral("especie")).setAsFloat(Especie);
    q.open();
    if (q.isEmpty())
        return false;
    // Fields are read by position, so this block has to follow the column order of the SELECT
    // above.
    HomologacaoAtual.Id_homologacao_boleto = q.field(0).asFloat();
    // Kept as a QVariant so that a null stays distinguishable until the caller decides what it
    // means.
    HomologacaoAtual.Homologado = q.field(1).value();
    HomologacaoAtual.Chave_boleto = q.field(2).asString();
    HomologacaoAtual.Data_chave_boleto = q.field(3).asString();
    HomologacaoAtual.Usuario_chave_boleto = q.field(4).asString();
    HomologacaoAtual.Versao_chave_boleto = q.field(5).asString();
    HomologacaoAtual.sequencial_conta_corrente = q.field(6).asFloat();
    HomologacaoAtual.Id_especie_cobranca = q.field(7).asFloat();
    return true;
}

// Saves the key on the loaded row and adds a line to the history. Chave must already be
// enciphered, since it is stored as given, and HomologacaoAtual must hold the loaded row and the
// title, because both statements take their ids from it.
void GravaChaveHomologacao(const QString& Chave)
{
    // Time and user are read once, so the updated row and its history line carry the same values.
    const QDateTime agora = DataHoraServidor();
    const QString usuario = UsuarioAtual();
    bool ok = false;
    const int versao = HomologacaoAtual.Versao_chave_boleto.toInt(&ok);
    platform::db::Query q;
    // NVL turns a null homologado into 0 and leaves other values alone, so saving a key does not
    // approve the account.
    q.sql().add(QStringLiteral(
        "UPDATE korva_fin.homologacao_boleto SET chave_boleto = :chave, homologado = NVL(homologado, 0),"
        "       data_chave_boleto = :data, usuario_chave_boleto = :usuario, versao_chave_boleto = :versao"
        " WHERE id_homologacao_boleto = :id"));
    q.paramByName(QStringLiteral("chave")).setAsString(Chave);
    q.paramByName(QStringLiteral("data")).setAsDateTime(agora);
    q.paramByName(QStringLiteral("usuario")).setAsString(usuario);
    // A version that is not a whole number is stored as 1.
    q.paramByName(QStringLiteral("versao")).setAsInteger(ok ? versao : 1);
    q.paramByName(QStringLiteral("id")).setAsFloat(HomologacaoAtual.Id_homologacao_boleto);
    q.execSQL();

    platform::db::Query h;
    h.sql().add(QStringLiteral(
        "INSERT INTO korva_fin.historico_homologacao (id_historico_homologacao, sequencial_conta_corrente, id_especie_cobranca,"
        " tipo, sequencial_titulo_receber, usuario, data)"
        " VALUES (korva_fin.sq_historico_homologacao.NEXTVAL, :conta, :especie, 'B', :titulo, :usuario, :data)"));
    h.paramByName(QStringLiteral("conta")).setAsFloat(HomologacaoAtual.sequencial_conta_corrente);
    h.paramByName(QStringLiteral("especie")).setAsFloat(HomologacaoAtual.Id_especie_cobranca);
    h.paramByName(QStringLiteral("titulo")).setAsFloat(HomologacaoAtual.Sequencial_titulo_receber);
    h.paramByName(QStringLiteral("usuario")).setAsString(usuario);
    h.paramByName(QStringLiteral("data")).setAsDateTime(agora);
    h.execSQL();
}

// Writes one changed setting. Account, species and title come from HomologacaoAtual, so a call
// made after LimpaHomologacao would store zeros for all three.
void GravaDivergencia(const QString& Campo, const QString& Antigo, const QString& Novo)
{
    platform::db::Query q;
    q.sql().add(QStringLiteral(
        "INSERT INTO korva_fin.divergencia_homologacao_boleto (sequencial_conta_corrente, id_especie_cobranca,"
        " sequencial_titulo_receber, campo_alterado, valor_antigo, valor_novo) VALUES (:conta, :especie, :titulo, :campo, :antigo, :novo)"));
    q.paramByName(QStringLiteral("conta")).setAsFloat(HomologacaoAtual.sequencial_conta_corrente);
    q.paramByName(QStringLiteral("especie")).setAsFloat(HomologacaoAtual.Id_especie_cobranca);
    q.paramByName(QStringLiteral("titulo")).setAsFloat(HomologacaoAtual.Sequencial_titulo_receber);
    q.paramByName(QStringLiteral("campo")).setAsString(Campo);
    q.paramByName(QStringLiteral("antigo")).setAsString(Antigo);
    q.paramByName(QStringLiteral("novo")).setAsString(Novo);
    q.execSQL();
}

// Compares two keys already split into values, A being the stored one and B the current one. If A
// has "10" and "2" where B has "10" and "3", one row is written, labelled "Impressão Vencimento",
// with 2 as the old value and 3 as the new.
void RegistraDivergencias(const QStringList& A, const QStringList& B)
{
    // With different counts the indexes no longer point to the same settings, so a single row
    // about the count replaces the comparison by value. It records each size less one: lists of 58
    // and 57 items are written as 57 and 56.
    if (A.size() != B.size()) {
        GravaDivergencia(QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"), QString::number(A.size() - 1),
                         QString::number(B.size() - 1));
        platform::ui::dialogs().warning(QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
                                        QStringLiteral(".:: Erro ::."));
        return;
    }
    const QStringList& rotulos = RotulosChaveHomologacao();
    // The second bound keeps the label lookup in range when both lists are equally long but longer
    // than the label table.
    for (int i = 0; i < A.size() && i < rotulos.size(); ++i)
        if (A[i] != B[i])
            GravaDivergencia(rotulos[i], A[i], B[i]);
}

// Takes the current key in plain text, unlike GravaChaveHomologacao, and deciphers the stored one
// before splitting both. Comparing plain values is what allows each changed setting to be named.
void ComparaChaveHomologacao(const QString& Chave)
{
    // An empty stored key skips the decipher call and is treated as empty text.
    const QString gravada = HomologacaoAtual.Chave_boleto.isEmpty()
        ? QString() : CriptografaTexto(QStringLiteral("D"), HomologacaoAtual.Chave_boleto, QString());
    // Only the version 1 layout matches the label table; under another version no divergence is
    // recorded.
    if (HomologacaoAtual.Versao_chave_boleto == QLatin1String("1"))
        RegistraDivergencias(SeparaTexto(gravada, QStringLiteral("|")), SeparaTexto(Chave, QStringLiteral("|")));
}

// Runs the whole check for the current title. Under homologation the key is saved and the user
// warned; once approved, the stored key stays untouched as the reference and only the differences
// are written. The caller learns the outcome through ExisteDivergenciaHomologacao, not from a
// return value.
void VerificaHomologacaoBoleto(const FonteHomologacao& f)
{
    // Its destructor clears the shared record on each way out, early returns and exceptions
    // included, so the ids of one title do not reach the next check.
    struct Limpa {
        ~Limpa() { LimpaHomologacao(); }
    } limpa;
    if (!f.Titulo || !f.Titulo->active() || f.Titulo->isEmpty())
        return;
    // Emptied before the row is looked up, so an account without a homologation row ends with no
    // divergences instead of those of the previous boleto.
    ApagaDivergencias();
    LimpaHomologacao();
    const platform::db::Field* correspondente = f.Titulo->findField(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"));
    // A correspondent account takes precedence over the default one: with 45 as correspondent and
    // 12 as default, the row of account 45 is used. The correspondent column may be absent from
    // the dataset, hence findField and the null test.
    const double conta = correspondente && !correspondente->isNull()
        ? correspondente->asFloat() : f.Titulo->fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).asFloat();
    const double especie = f.Titulo->fieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).asFloat();
    if (!CarregaHomologacao(conta, especie))
        return;
    HomologacaoAtual.Sequencial_titulo_receber = f.Titulo->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat();
    // A row without a version, or with version 0, is handled as version 1 from here on. This has
    // to come before the key is built, because only version 1 produces one.
    if (HomologacaoAtual.Versao_chave_boleto.isEmpty() || HomologacaoAtual.Versao_chave_boleto == QLatin1String("0"))
        HomologacaoAtual.Versao_chave_boleto = QStringLiteral("1");
    const QString chave = HomologacaoAtual.Versao_chave_boleto == QLatin1String("1") ? MontaChaveHomologacao(f) : QString();
    const QString cifrada = chave.isEmpty() ? QString() : CriptografaTexto(QStringLiteral("E"), chave, QString());
    // Null, empty and "0" all mean still under homologation; another value, such as "1", means
    // approved.
    const QString homologado = (!HomologacaoAtual.Homologado.isValid() || HomologacaoAtual.Homologado.isNull())
        ? QString() : HomologacaoAtual.Homologado.toString();
    if (!homologado.isEmpty() && homologado != QLatin1String("0")) {
        // Receives the plain key, while the other branch stores the enciphered one.
        ComparaChaveHomologacao(chave);
    } else {
        GravaChaveHomologacao(cifrada);
        platform::ui::dialogs().warning(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"), QStringLiteral(".:: Advertência ::."));
    }
}

// Counts the whole table, so the answer concerns the current boleto only when
// VerificaHomologacaoBoleto has just run for it. COUNT returns a row even for an empty table, so
// the field can be read without an isEmpty test.
bool ExisteDivergenciaHomologacao()
{
    platform::db::Query q;
    q.sql().add(QStringLiteral("SELECT COUNT(*) FROM korva_fin.divergencia_homologacao_boleto"));
    q.open();
    return q.field(0).asInteger() > 0;
}

// ---------------------------------------------------------------- report

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(QWidget* owner)
    : TFilter(owner, QStringLiteral("F_Rel_DivergenciaHomologacao"))
{
    // The LEFT JOINs keep a divergence in the report even when its account, title or agency is not
    // found; the descriptions then simply lack those parts. The company code is padded to two
    // digits, so company 7 appears as "(07)" before its name.
    Q_DivergenciaHomologacaoBoleto.sql().add(QStringLiteral(
        "SELECT D.SEQUENCIAL_CONTA_CORRENTE, D.ID_ESPECIE_COBRANCA || ' - ' || E.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,"
        "       D.SEQUENCIAL_TITULO_RECEBER, '(' || LPAD(EMP.CODIGO_EMPRESA, 2, '0') || ')' || EMP.RAZAO_SOCIAL RAZAO_SOCIAL,"
        "       B.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO, AG.CODIGO_AGENCIA || ' - ' || AG.NOME AGENCIA_DESCRICAO,"
        "       CC.NUMERO_CONTA || '-' || CC.DIGITO || ' - ' || CC.NOME CONTA_DESCRICAO,"
        "       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO"
        "  FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE"
        "  LEFT JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER"
        "  LEFT JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
        "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA"
        "  LEFT JOIN KORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = AG.CODIGO_BANCO"
        " ORDER BY D.CAMPO_ALTERADO"));
    montaRelatorio();
    finishCreate();
}

TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() = default;

// Lays out the report once, from the constructor. Element names matter beyond the layout:
// ppLogoEmpresa, ppLbl_TituRelatorio and ppabl_USUARIO are looked up by name later, so renaming
// one means changing its lookup too.
void TF_Rel_DivergenciaHomologacao::montaRelatorio()
{
    using namespace platform::report;
    Report& r = ppR_DivergenciaHomologacao;
    r.name = QStringLiteral("Divergências Homologação Boleto");
    r.page = PageSetup::custom(215.9, 279.4);   // Letter
    r.page.setMargins(6.35);
    // The name registered here and the one given to r.data.pipeline must be the same, since that
    // name links the detail rows to the query.
    r.setPipeline(QStringLiteral("ppBDEP_DivergenciaHomologacao"), &ppBDEP_DivergenciaHomologacao);
    r.data.pipeline = QStringLiteral("ppBDEP_DivergenciaHomologacao");

    Band& h = r.pageHeader;
    h.height = 42;
    h.add(Element::picture(QStringLiteral("ppLogoEmpresa"), {0, 0, 30, 15}, ImageFit::KeepAspect));
    // Left without text here; Pr_ImprimeDivergenciaHomologacao sets the title before each preview.
    Element& titulo = h.add(Element::label(QStringLiteral("ppLbl_TituRelatorio"), QString(), {40, 2, 150, 7}));
    titulo.font = {QStringLiteral("Arial"), 12, true};
    titulo.align = Align::Center;
    const char* const rotulos[][2] = {{"Empresa:", "RAZAO_SOCIAL"},
                                      {"Banco:", "BANCO_DESCRICAO"},
                                      {"Agência:", "AGENCIA_DESCRICAO"},
                                      {"Conta Corrente:", "CONTA_DESCRICAO"},
                                      {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO"}};
    // Rows are 4.5 apart from 16 down, so the fifth starts at 34 and ends at 38, exactly where the
    // column headings begin. A sixth row would need the headings and the band height moved. The
    // values fit in the page header because one check writes all its rows for the same account and
    // species.
    for (int i = 0; i < 5; ++i) {
        h.add(Element::label(QStringLiteral("L%1").arg(i), QString::fromUtf8(rotulos[i][0]), {0, 16.0 + i * 4.5, 30, 4})).font.bold = true;
        h.add(Element::dataText(QStringLiteral("T%1").arg(i), QString::fromLatin1(rotulos[i][1]), {32, 16.0 + i * 4.5, 170, 4}));
    }
    h.add(Element::label(QStringLiteral("CabCampo"), QStringLiteral("Campo Alterado"), {0, 38, 60, 4})).font.bold = true;
    h.add(Element::label(QStringLiteral("CabAntigo"), QStringLiteral("Valor Antigo"), {62, 38, 70, 4})).font.bold = true;
    h.add(Element::label(QStringLiteral("CabNovo"), QStringLiteral("Valor Novo"), {134, 38, 70, 4})).font.bold = true;

    Band& d = r.data.detail;
    d.height = 5;
    d.add(Element::dataText(QStringLiteral("CAMPO_ALTERADO"), QStringLiteral("CAMPO_ALTERADO"), {0, 0.5, 60, 4}));
    Element& antigo = d.add(Element::memo(QStringLiteral("VALOR_ANTIGO"), QStringLiteral("VALOR_ANTIGO"), {62, 0.5, 70, 4}));
    // Old and new values can be long, such as an address or the observation, so both memos may
    // grow instead of being cut at one line.
    antigo.stretch = true;
    Element& novo = d.add(Element::memo(QStringLiteral("VALOR_NOVO"), QStringLiteral("VALOR_NOVO"), {134, 0.5, 70, 4}));
    novo.stretch = true;

    Band& rod = r.pageFooter;
    rod.height = 8;
    rod.borderTop = true;
    rod.add(Element::label(QStringLiteral("Software"), QStringLiteral("BRIVANTO Software"), {0, 2, 40, 4}));
    rod.add(Element::label(QStringLiteral("LUsuario"), QStringLiteral("Usuário:"), {45, 2, 15, 4}));
    rod.add(Element::label(QStringLiteral("ppabl_USUARIO"), QString(), {60, 2, 40, 4}));
    rod.add(Element::label(QStringLiteral("LEmissao"), QStringLiteral("Emissão:"), {105, 2, 15, 4}));
    rod.add(Element::systemValue(QStringLiteral("Emissao"), SystemValue::PrintDateTime, {120, 2, 35, 4}, QStringLiteral("dd/mm/yyyy h:nn")));
    rod.add(Element::systemValue(QStringLiteral("Pagina"), SystemValue::PageNumberOfCount, {165, 2, 35, 4}));
    // Capturing this is sound because the report is a member of this object and ends with it.
    r.beforePrint = [this](platform::report::Report&) { ppR_DivergenciaHomologacaoBeforePrint(); };
}

void TF_Rel_DivergenciaHomologacao::ppR_DivergenciaHomologacaoBeforePrint()
{
    platform::report::Element* logo = ppR_DivergenciaHomologacao.findElement(QStringLiteral("ppLogoEmpresa"));
    if (logo && logo->visible && !m_logoCarregado) {
        // Set before the attempt, so the logo is fetched at most once per window, even after a
        // failure.
        m_logoCarregado = true;
        try {
            logo->image = LogotipoEmpresa();
        } catch (...) {
            // A logo that cannot be loaded leaves an empty image, and the report still prints.
            logo->image = QImage();
        }
    }
}

// Closes and reopens the query so that the preview shows the rows of the latest check, even if
// this window was used before.
void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao()
{
    Q_DivergenciaHomologacaoBoleto.close();
    Q_DivergenciaHomologacaoBoleto.open();
    // Closes the query when the method ends, also if the preview throws. It is declared before the
    // preview, so the preview is destroyed first and the data stays open as long as that window
    // exists.
    struct Fecha {
        platform::db::Query& q;
        ~Fecha() { q.close(); }
    } fecha{Q_DivergenciaHomologacaoBoleto};
    // The lookup result is used without a null test, so these two names must exist in
    // montaRelatorio.
    ppR_DivergenciaHomologacao.findElement(QStringLiteral("ppabl_USUARIO"))->text = UsuarioAtual();
    ppR_DivergenciaHomologacao.findElement(QStringLiteral("ppLbl_TituRelatorio"))->text =
        QStringLiteral("Divergências Homologação Boleto");
    TF_Preview preview(this);
    preview.Execute(ppR_DivergenciaHomologacao);
}

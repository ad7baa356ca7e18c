/*
 * Turns the current row of a dataset into members of a JSON object, driven by tables instead of
 * code per member. AdicionaMembros walks a list in order, asks each entry's ValorJson for a value
 * and stores it under the entry's member name, skipping entries that give none. The lists are
 * function-local statics, filled at the first call and afterwards shared read-only. The lists made
 * by chaves carry neither column nor member name, so they serve lookup by key and not
 * AdicionaMembros.
 */
#include "boletos/DeDadosParaJSON.h"

#include "platform/db/Dataset.h"
#include "platform/text/Format.h"

using nlohmann::ordered_json;
using platform::db::FieldKind;

namespace {

// nlohmann::json expects its strings in UTF-8 and throws when it serializes other bytes, so text
// passes through here before it enters the object.
std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The list key is the column name, not the member name. Entries without a column therefore share
// an empty key, and procura cannot tell them apart; they are reached by position only.
ListaCampos montaBoleto()
{
    struct E {
        const char* coluna;   // nullptr: no column
        const char* membro;
    };
    // The order here is the order of the members in the output, because ordered_json keeps
    // insertion order. A null column gives a member that is present but "" for every row; a named
    // column that the dataset lacks ends the same way.
    static const E entradas[] = {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento"}, {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"}, {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco"}, {"CNPJ_CLIENTE", "SacadoCPFCNPJ"}, {"EMAIL_FINANCEIRO", "SacadoEmail"},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"}, {"BAIRRO", "SacadoEnderecoBairro"}, {"CEP", "SacadoEnderecoCep"},
        {"CIDADE", "SacadoEnderecoCidade"}, {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
        {"ENDERECO", "SacadoEnderecoLogradouro"}, {"SacadoEnderecoPais", "SacadoEnderecoPais"}, {"UF", "SacadoEnderecoUf"},
        {"NOME_CLIENTE", "SacadoNome"}, {"SacadoTelefone", "SacadoTelefone"}, {"SacadoCelular", "SacadoCelular"},
        {"DATA_EMISSAO", "TituloDataEmissao"}, {"DATA_VENCIMENTO", "TituloDataVencimento"},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero"}, {"NUMERO_TITULO", "TituloNumeroDocumento"}, {"VALOR", "TituloValor"},
        {"ACEITE_COBRANCA", "TituloAceite"}, {"TituloDocEspecie", "TituloDocEspecie"}, {nullptr, "TituloCodDesconto"},
        {"DATA_DESCONTO", "TituloDataDesconto"}, {"DESCONTO", "TituloValorDescontoTaxa"}, {nullptr, "TituloCodDesconto2"},
        {nullptr, "TituloDataDesconto2"}, {nullptr, "TituloValorDescontoTaxa2"}, {nullptr, "TituloCodigoJuros"},
        {nullptr, "TituloDataJuros"}, {nullptr, "TituloValorJuros"}, {"TituloCodigoMulta", "TituloCodigoMulta"},
        {"TituloDataMulta", "TituloDataMulta"}, {"MULTA", "TituloValorMultaTaxa"}, {"TituloCodProtesto", "TituloCodProtesto"},
        {"DIAS_PROTESTO", "TituloPrazoProtesto"}, {nullptr, "TituloCodBaixaDevolucao"}, {nullptr, "TituloPrazoBaixa"},
        {nullptr, "TituloSacadorAvalista"}, {nullptr, "TituloSacadorAvalistaEndereco"}, {nullptr, "TituloSacadorAvalistaCidade"},
        {nullptr, "TituloSacadorAvalistaCEP"}, {nullptr, "TituloSacadorAvalistaUF"}, {nullptr, "TituloInscricaoSacadorAvalista"},
        {nullptr, "TituloEmissaoBoleto"}, {nullptr, "TituloCategoria"}, {nullptr, "TituloPostagemBoleto"},
        {nullptr, "TituloCodEmissaoBloqueto"}, {nullptr, "TituloOutrosAcrescimos"}, {nullptr, "TituloInformacoesAdicionais"},
        {nullptr, "TituloInstrucoes"}, {nullptr, "TituloParcela"}, {nullptr, "TituloVariacaoCarteira"},
        {nullptr, "TituloCodigoReferencia"}, {nullptr, "TituloTipoCobranca"},
    };
    ListaCampos l;
    for (const E& e : entradas) {
        // A null pointer becomes an empty QString, which ValorJson reads as "no column".
        const QString coluna = e.coluna ? QString::fromLatin1(e.coluna) : QString();
        const QString membro = QString::fromLatin1(e.membro);
        // Only the title's value is formatted as money. The others, dates, discount and fine
        // included, go out as the text the field itself gives, so their format is the one of the
        // dataset.
        const TJSONTipoCampo tipo = membro == QLatin1String("TituloValor") ? TJSONTipoCampo::tpMoney : TJSONTipoCampo::tpString;
        l.adiciona(coluna, std::make_unique<TDeDadosParaJSON>(coluna, membro, tipo));
    }
    return l;
}

// Builds entries that have a key and a type but no column or member name; ValorJson on one of them
// gives just the default of its type, whatever the row holds.
ListaCampos chaves(std::initializer_list<std::pair<const char*, TJSONTipoCampo>> itens)
{
    ListaCampos l;
    for (const auto& [chave, tipo] : itens)
        l.adiciona(QString::fromLatin1(chave), std::make_unique<TDeDadosParaJSON>(QString(), QString(), tipo));
    return l;
}

} // namespace

void ListaCampos::adiciona(const QString& chave, std::unique_ptr<TDeDadosParaJSON> entrada)
{
    // Takes ownership of the entry. Repeated keys are not rejected: the later one stays in the
    // list, hidden from procura by the first. Entries live on the heap, so pointers to them
    // survive growth of the vector.
    m_itens.emplace_back(chave, std::move(entrada));
}

const TDeDadosParaJSON* ListaCampos::procura(const QString& chave) const
{
    // A linear search that returns the first match. The result still belongs to the list, and an
    // unknown key gives nullptr, which the caller must test.
    for (const auto& [k, e] : m_itens)
        if (k.compare(chave, Qt::CaseInsensitive) == 0) return e.get();
    return nullptr;
}

const ListaCampos& CamposBoleto()
{
    static const ListaCampos l = montaBoleto();
    return l;
}

const ListaCampos& CamposImpressao()
{
    // The list can be moved but not copied, since its entries are unique_ptr; filling it inside a
    // lambda lets the static start out complete.
    static const ListaCampos l = [] {
        ListaCampos r;
        r.adiciona(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"),
                   std::make_unique<TDeDadosParaJSON>(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), QStringLiteral("TipoImpressao"),
                                                      TJSONTipoCampo::tpInteger));
        return r;
    }();
    return l;
}

const ListaCampos& CamposCedente()
{
    using T = TJSONTipoCampo;
    static const ListaCampos l = chaves({{"CedenteRazaoSocial", T::tpString}, {"CedenteNomeFantasia", T::tpString},
                                         {"CedenteCPFCNPJ", T::tpString}, {"CedenteEnderecoLogradouro", T::tpString},
                                         {"CedenteEnderecoNumero", T::tpString}, {"CedenteEnderecoComplemento", T::tpString},
                                         {"CedenteEnderecoBairro", T::tpString}, {"CedenteEnderecoCEP", T::tpString},
                                         {"CedenteEnderecoCidadeIBGE", T::tpString}, {"CedenteTelefone", T::tpString},
                                         {"CedenteEmail", T::tpString}});
    return l;
}

const ListaCampos& CamposConta()
{
    using T = TJSONTipoCampo;
    static const ListaCampos l = chaves({{"ContaCodigoBanco", T::tpString}, {"ContaAgencia", T::tpString}, {"ContaAgenciaDV", T::tpString},
                                         {"ContaNumero", T::tpString}, {"ContaNumeroDV", T::tpString}, {"ContaTipo", T::tpString},
                                         {"ContaCodigoBeneficiario", T::tpString}, {"ContaCodigoEmpresa", T::tpString},
                                         {"ContaValidacaoAtiva", T::tpBoolean}, {"ContaImpressaoAtualizada", T::tpBoolean}});
    return l;
}

const ListaCampos& CamposConvenio()
{
    using T = TJSONTipoCampo;
    static const ListaCampos l = chaves(
        {{"ConvenioNumero", T::tpString}, {"ConvenioDescricao", T::tpString}, {"ConvenioCarteira", T::tpString},
         {"ConvenioEspecie", T::tpString}, {"ConvenioPadraoCNAB", T::tpString}, {"ConvenioReiniciarDiariamente", T::tpBoolean},
         {"ConvenioNumeroRemessa", T::tpString}, {"ConvenioUtilizaVan", T::tpBoolean}, {"Conta", T::tpInteger},
         {"ConvenioDensidaDeRemessa", T::tpInteger}, {"ConvenioApiId", T::tpString}, {"ConvenioApiKey", T::tpString},
         {"ConvenioApiSecret", T::tpString}, {"ConvenioEstacao", T::tpString}, {"ConvenioNossoNumeroBanco", T::tpBoolean}});
    return l;
}

// A column that is absent gives the default of the JSON type; a column that is present is
// converted by JSON type and field kind together. An empty optional means "leave the member out",
// which differs from a JSON null, written as such.
std::optional<ordered_json> TDeDadosParaJSON::ValorJson(const platform::db::Dataset& dados) const
{
    const platform::db::Field* f = FNomeColunaDataSet.isEmpty() ? nullptr : dados.findField(FNomeColunaDataSet);
    if (!f) {
        // The default for tpMoney and tpNumeric is the number 0, although tpMoney, and tpNumeric
        // on a fractional column, give text when the column exists.
        switch (FTipoDoCampoJSON) {
        case TJSONTipoCampo::tpString: return ordered_json("");
        case TJSONTipoCampo::tpBoolean: return ordered_json(false);
        case TJSONTipoCampo::tpDate:
        case TJSONTipoCampo::tpDateTime: return ordered_json(nullptr);
        default: return ordered_json(0);
        }
    }
    // A computed column may come without a declared kind: its value tells.
    const bool flutuante = f->kind() == FieldKind::Float || f->kind() == FieldKind::Decimal
        || (f->kind() == FieldKind::Unknown && f->value().typeId() == QMetaType::Double);
    switch (FTipoDoCampoJSON) {
    // Only the capital Á loses its accent: "ÁREA SÃO JOSÉ" becomes "AREA SÃO JOSÉ".
    case TJSONTipoCampo::tpString: return ordered_json(utf8(f->asString().replace(u'Á', u'A')));
    // Fractional values travel as text and integers as JSON numbers; a column of another kind
    // yields no member.
    case TJSONTipoCampo::tpNumeric:
        if (flutuante) return ordered_json(utf8(f->asString()));
        if (f->kind() == FieldKind::Integer) return ordered_json(f->asInteger());
        return std::nullopt;
    case TJSONTipoCampo::tpInteger: return ordered_json(f->asInteger());
    case TJSONTipoCampo::tpBoolean: return ordered_json(f->asInteger() != 0);
    case TJSONTipoCampo::tpDate:
        // A blank date becomes JSON null before any formatting is tried, so an empty field does
        // not turn into a made-up day.
        if (f->asString().trimmed().isEmpty()) return ordered_json(nullptr);
        return ordered_json(utf8(platform::text::FormatDateTime(QStringLiteral("dd-mm-yyyy"), f->asDateTime())));
    case TJSONTipoCampo::tpDateTime:
        if (f->asString().trimmed().isEmpty()) return ordered_json(nullptr);
        // The quotes keep T as a literal, and nn stands for minutes because mm is the month: 5
        // March 2024, 14:07:09 gives "05-03-2024T14:07:09.000".
        return ordered_json(utf8(platform::text::FormatDateTime(QStringLiteral("dd-mm-yyyy\"T\"hh:nn:ss.zzz"), f->asDateTime())));
    case TJSONTipoCampo::tpMoney:
        // An integer column gives no member here, so a money column must arrive as Float, Decimal
        // or an undeclared double.
        if (!flutuante) return std::nullopt;
        return ordered_json(utf8(platform::text::FormatFloat(QStringLiteral("#,##0.00"), f->asFloat())));
    }
    return std::nullopt;
}

void AdicionaMembros(const ListaCampos& lista, const platform::db::Dataset& dados, ordered_json& objeto)
{
    for (int i = 0; i < lista.count(); ++i) {
        const TDeDadosParaJSON& e = lista[i];
        // Assigning by name replaces a member the object already has and keeps its position; a new
        // name goes to the end.
        if (std::optional<ordered_json> v = e.ValorJson(dados))
            objeto[utf8(e.NomeColunaAPI())] = std::move(*v);
    }
}

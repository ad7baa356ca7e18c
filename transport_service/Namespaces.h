#pragma once
// The namespaces of the transport service as it publishes them: its default namespace (the
// placeholder its toolkit gives a service whose namespace was never set), the data-contract
// base that the dotted paths of its domain model follow, the serializer's arrays namespace
// and the message namespace of stream bodies. Macros, so that a path joins its base at
// compile time: KORVA_TS_CONTRACT "Dominio.Enumeradores".
#define KORVA_TS_DEFAULT "http://tempuri.org/"
#define KORVA_TS_CONTRACT "http://schemas.datacontract.org/2004/07/"
#define KORVA_TS_ARRAYS "http://schemas.microsoft.com/2003/10/Serialization/Arrays"
#define KORVA_TS_MESSAGE "http://schemas.microsoft.com/Message"

#include "world/WorldData.hpp"

namespace bosco {

// The shipped world: the vocabulary in byte order, the rooms, the rules in
// key order and the objects, each section closed by its marker.
const std::string_view worldDataText = R"WORLD(?,13
A,5
ACCENDI,27
AGLI,7
ALBERI,64
ALBERO,71
ALLA,7
ALLE,7
ALLO,7
ALTARE,83
ALTO,5
AMMAZZA,26
ANNUSA,98
APRI,24
ASCOLTA,38
B,6
BAMBINO,70
BARA,87
BASSO,6
BASTA,14
BEVI,25
BIMBO,70
BIVIO,67
BOSCO,61
BRUCIA,27
BUIO,69
CADAVERE,49
CALICE,51
CAMMINO,66
CANCELLO,85
CAPPELLA,82
CARNE,50
CASSETTA,43
CASUPOLA,54
CHIAVE,44
CHIEDI,40
CIAO,60
CIMITERO,78
COL,7
COLPISCI,16
CON,7
COSA,13
CREPA,30
DAI,94
DIRUPO,84
E,3
ENTRA,31
ESCI,32
EST,3
FIAMMIFERI,47
FINE,14
FOGLIE,61
FOSSA,89
FRUTTI,45
FRUTTO,45
G,10
GIARDINO,86
GIOCA,20
GLI,7
GRIDA,39
GROTTA,68
GUARDA,10
I,7
IL,7
IMBOCCATURA,68
INSEGNA,81
INVENTARIO,13
L,7
LA,7
LAPIDI,79
LASCIA,9
LE,7
LEGGI,18
LICHENI,80
LO,7
LOAD,12
LUCE,69
LUNA,63
LUPI,73
MANGIA,22
MARMELLATA,93
MELMA,74
MENHIR,72
MESSAGGIO,42
MOLLA,9
MONTAGNE,88
MUORI,30
MUOVI,15
MURO,76
MUSCHI,80
N,1
NEBBIA,65
NOMI,92
NORD,1
O,4
ODORA,98
ORIZZONTE,90
OSSERVA,10
OVEST,4
P,8
PALA,41
PALUDE,74
PAPPETTA,93
PARLA,19
PENSA,96
PICCHIA,16
PIETRA,53
PISTOLA,48
POGGIA,9
POLTIGLIA,93
POSA,9
PRENDI,8
PULISCI,37
RACCOGLI,8
RADURA,77
REGALA,94
RIEMPI,29
RIPRENDI,12
ROMPI,16
RUGGINE,52
S,2
SALI,5
SALTA,34
SALVA,11
SAVE,11
SCAPPA,36
SCAVA,17
SCENDI,6
SCHIACCIA,16
SCUOTI,15
SEGNI,75
SENTI,38
SENTIERO,66
SPACCA,16
SPARA,23
SPINGI,15
SPOSTA,15
SUD,2
SUICIDATI,30
SUOLO,66
SVUOTA,95
TALISMANO,46
TOCCA,33
TOGLI,35
TRADUCI,97
UCCIDI,26
UN,7
UNA,7
UNO,7
USA,21
VICOLO,61
W,4
X,10
ZOMBI,91
FD
"in un bosco sconosciuto", "020000000000"
"ad un bivio", "030115050000"
"in un bosco tetro", "040200000000"
"in un vicolo cieco. Il sentiero s'interrompe", "000300000000"
"in un bosco umido", "090002060000"
"all'imboccatura di una grotta", "070805000000"
"nella tana dei lupi", "000600000000"
"in una fetida palude", "062900270000"
"davanti ad un menhir", "100500000000"
"ad un bivio", "140900110000"
"all'imboccatura di una grotta", "130010120000"
"dentro la grotta", "000011000026"
"sotto un maestoso albero", "001114000000"
"di fronte ad un muro", "001025130000"
"in un bosco dai rami contorti", "001617020000"
"in una piccola radura", "150000000000"
"in un cimitero che si estende verso nord", "182021150000"
"in un cimitero che si estende verso sud e verso ovest", "211721190000"
"in un cimitero che si estende verso est", "222118210000"
"in una cappella", "170000000000"
"ancora nel cimitero. Inciampi in quella che sembra una radice, ma voltandoti ti accorgi che è una mano. Il terreno ribolle, e già ti stanno circondando degli zombi inferociti", "000000000000"
"in un bosco tenebroso", "231900000000"
"di fronte ad un muro", "002224250000"
"sull'orlo di un dirupo", "000000230000"
"all'ingresso di un giardino buio", "000023140000"
"dentro la grotta", "000000001200"
"in una maleodorante palude", "002808000000"
"in una putrida palude", "273029000000"
"in una pestilenziale palude", "080000280000"
"di fronte ad una casupola fatiscente", "283100000000"
"dentro la casupola", "303000000000"
"nella stanza fantasma", "000000000100"
FM
100,1
200,1
300,1
400,1
500,1
600,1
854,77
861,77
864,77
865,77
866,77
867,77
868,77
870,-77
871,77
872,77
873,-78
874,77
876,77
878,77
879,77
880,77
881,77
882,77
883,77
884,77
885,77
888,77
890,77
899,-2
999,3
1000,4
1041,-10
1042,-9
1043,-31
1044,-35
1045,-41
1046,-47
1048,-48
1049,-27
1050,-29
1051,-50
1052,77
1053,4
1054,4
1061,12
1063,15
1064,13
1065,16
1066,14
1069,77
1070,-20
1071,13
1073,-52
1079,-46
1081,-18
1083,79
1085,-59
1087,-28
1088,-57
1089,-25
1093,-67
1099,-4
1100,5
1200,6
1300,7
1400,8
1543,-33
1570,-22
1579,-64
1643,-34
1645,-66
1670,-22
1700,23
1842,-61
1879,-46
1881,-19
1970,-21
2070,-22
2170,-22
2245,-43
2270,-22
2293,-43
2300,55
2443,-32
2485,-60
2487,-26
2551,-68
2670,-22
2742,81
2747,82
2951,-69
3000,70
9845,75
21067,17
36000,76
60100,51
60949,-30
60950,-30
61068,11
61073,52
63100,72
63168,72
71068,71
73200,74
73268,74
80600,39
81074,36
91072,37
91075,38
91572,65
101067,17
111068,11
113100,73
113168,73
121068,71
123200,74
123268,74
131071,40
140300,53
141076,42
161077,44
171078,45
171080,62
171092,63
171892,63
181078,45
181080,62
181092,63
181700,24
181892,63
191078,45
191080,62
191092,63
191892,63
201082,49
210100,54
210200,54
210300,54
210400,54
210500,54
210600,54
210891,54
211091,54
211591,54
211691,54
211991,54
212291,54
212391,55
212691,54
230400,53
231076,42
240300,56
241084,56
241090,57
250100,58
261068,71
263200,74
263268,74
271074,36
281074,36
291074,36
FA
"un messaggio accartocciato",42,2
"una pala arrugginita",41,4
"una cassetta di legno",43,7
"dei frutti succulenti",45,13
"una grossa chiave",44,-99
"un talismano",46,26
"un'insegna sbiadita",81,-15
"una lunga asta rigida",47,-99
"una pistola arrugginita",48,16
"delle lapidi",79,-18
"delle lapidi",79,-17
"un bambino in piedi che mi osserva",70,-3
"un calice dorato",51,20
"un muro",76,-16
"un altare di pietra",83,-20
"delle lapidi",79,-19
"una fossa scavata di recente",89,-99
"una bara dentro la fossa",87,-99
"una bara aperta dentro la fossa",87,-99
"un cadavere in putrefazione",49,-99
"della carne in putrefazione",50,-99
"delle montagne all'orizzonte",88,-24
"un cancello in ferro battuto chiuso",85,-25
"un cancello in ferro battuto aperto",85,-99
"della pappetta di frutta",93,-99
"un calice dorato pieno",51,-99
"dei fiammiferi",47,31
"dei lupi famelici",73,-99
FO
)WORLD";

} // namespace bosco

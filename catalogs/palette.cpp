#include "catalogs/palette.h"

namespace zib {

const char *const PaletteCodes[kPaletteCount] = {
    ":-)",  ":-O",  ";-)",  ":-S",  ":'(",  "<:o)", ":-D",  ":-P",  ":-(",  ":-$",  // 0
    ":-@",  "(6)",  "8-)",  "(Y)",  "(N)",  "(C)",  "(B)",  "(D)",  "(X)",  "(Z)",  // 10
    ":-[",  "(^)",  "(L)",  "(U)",  "(F)",  "(W)",  "(K)",  "(G)",  "(P)",  "(@)",  // 20
    "(&)",  "(I)",  "(8)",  "(*)",  "(E)",  "(O)",  "(sn)", "(T)",  "(mp)", "(so)", // 30
    "(pi)", "(au)", "(um)", "(co)", "(li)", "(ip)", "(ap)", "(pl)", "(~)",  "(S)",  // 40
    "(M)",  ":-#",                                                                  // 50
};

const char *const PaletteDescriptions[kPaletteCount] = {
    "cara sonriente", // 0
    "cara sorprendida con la boca abierta",
    "cara guiñando un ojo",
    "cara confundida",
    "cara llorando",
    "cara con gorro de fiesta y matasuegras",
    "cara con una gran sonrisa",
    "cara sacando la lengua",
    "cara triste",
    "cara sonrojada",
    "cara roja enfadada", // 10
    "diablo con cuernos",
    "cara con los ojos en blanco",
    "pulgar hacia arriba",
    "pulgar hacia abajo",
    "taza de café humeante",
    "jarra de cerveza",
    "copa de cóctel",
    "chica",
    "chico",
    "murciélago", // 20
    "tarta de cumpleaños con tres velas",
    "corazón rojo",
    "corazón roto",
    "rosa roja",
    "rosa marchita",
    "labios rojos",
    "regalo con lazo",
    "cámara de fotos",
    "cara de gato",
    "cara de perro", // 30
    "bombilla",
    "nota musical",
    "estrella",
    "sobre de correo",
    "reloj",
    "caracol",
    "auricular de teléfono",
    "teléfono móvil",
    "pelota de fútbol",
    "porción de pizza", // 40
    "coche rojo",
    "paraguas",
    "ordenador",
    "nube de tormenta con rayo",
    "isla con palmeras",
    "avión",
    "plato con cuchillo y tenedor",
    "rollo de película",
    "luna creciente durmiendo",
    "dos figuras, verde y azul", // 50
    "cara con la boca cerrada con cremallera",
};

} // namespace zib

#include "server/zolGUIConst.h"

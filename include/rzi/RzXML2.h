// Umbrella header: every public header of the library.
#ifndef RZI_RZXML2_H
#define RZI_RZXML2_H

#include "rzi/RzXMLVersion.h"
#include "rzi/RzXMLExport.h"
#include "rzi/RzException.h"
#include "rzi/RzXMLException2.h"
#include "rzi/RzCrypto.h"
#include "rzi/RzMessage.h"
#include "rzi/RzXMLNode2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLLeaf2.h"
#include "rzi/RzXMLUtils2.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLMsg2.h"
#include "rzi/RzXSL2.h"

#endif

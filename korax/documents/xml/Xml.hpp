// The whole XML document model.
#pragma once

#include "korax/documents/xml/Attribute.hpp"
#include "korax/documents/xml/Comment.hpp"
#include "korax/documents/xml/Document.hpp"
#include "korax/documents/xml/Element.hpp"
#include "korax/documents/xml/Entities.hpp"
#include "korax/documents/xml/Node.hpp"
#include "korax/documents/xml/ProcessingInstruction.hpp"

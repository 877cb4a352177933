// The "Product Info" tool and the help and exit dialogs the window opens.
import { Info } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { ProductInfoOptions, ProductInfoView } from './ProductInfo';

export { ExitDialog } from './ExitDialog';
export { HelpDialog } from './HelpDialog';

export const productInfoTool: ToolDefinition = {
  id: 'Product Info',
  group: null,
  icon: Info,
  view: () => <ProductInfoView />,
  panel: () => <ProductInfoOptions />,
};

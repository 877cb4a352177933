/** Why a tool's view could not open the document. */
export const LoadError = ({ text }: { text: string }) => (
  <p data-testid="load-error" className="py-10 text-center text-sm text-red-600">
    {text}
  </p>
);
